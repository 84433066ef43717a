/*
 * Exercises the persistent base classes through small subclasses: assignment between objects,
 * collections of items, components that own one another, and the class records that describe and
 * create them. The logging collection overrides both of its base's hooks and turns each call into
 * a string. Most collection tests then clear the log, act, and compare either the entries or the
 * items' joined texts. Clearing matters because adding items also writes entries.
 */
#include "platform/base/Persistent.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/Classes.h"

namespace {

class TNamedItem : public TCollectionItem {
  TAVRELO_PERSISTENT(TNamedItem, TCollectionItem)
 public:
  explicit TNamedItem(TCollection* c) : TCollectionItem(c) {}
  UnicodeString Text;
  // Copies the text alone, so the target keeps its own collection, ID and index. A null source
  // fails the dynamic_cast just as a foreign type does, and both go on to the inherited Assign,
  // which ends in the conversion error tested below.
  void Assign(TPersistent* source) override {
    if (auto* s = dynamic_cast<TNamedItem*>(source)) {
      Text = s->Text;
      return;
    }
    TCollectionItem::Assign(source);
  }
  // With false the collection's Update receives this item; with true it receives null, meaning the
  // whole collection.
  void Touch(bool all) { Changed(all); }
  UnicodeString GetDisplayName() const override { return Text; }
};

const TClassInfo& TNamedItem::StaticClassInfo() {
  // Built on the first call and then kept, so a class has one record and records can be compared
  // by address.
  static const TClassInfo info =
      TClassInfoBuilder<TNamedItem>(u"TNamedItem", &inherited::StaticClassInfo()).Build();
  return info;
}

// Records what the collection reports, as "action:text" entries.
class TLoggedCollection : public TCollection {
 public:
  // The creation function passed here makes every item that Add and Insert return a TNamedItem,
  // which the static_casts in this class rely on.
  TLoggedCollection() : TCollection(&NewCollectionItem<TNamedItem>) {}
  std::vector<std::string> Log;
  TNamedItem* At(int i) const { return static_cast<TNamedItem*>(GetItem(i)); }
  TNamedItem* AddNamed(const char16_t* text) {
    auto* item = static_cast<TNamedItem*>(Add());
    // A plain field assignment, so it adds no log entry of its own.
    item->Text = text;
    return item;
  }
  // Joins the texts in index order with no separator, so with one-letter texts a single string
  // shows both order and count.
  std::string Texts() const {
    std::string r;
    for (int i = 0; i < Count(); ++i) r += UnicodeToUtf8(At(i)->Text);
    return r;
  }

 protected:
  void Notify(TCollectionItem* item, TCollectionNotification action) override {
    // Indexed by the notification's numeric value, so the names must stay in the order of the
    // enumerators.
    static const char* names[] = {"added", "extracting", "deleting"};
    Log.push_back(std::string(names[action]) + ":" + UnicodeToUtf8(static_cast<TNamedItem*>(item)->Text));
  }
  void Update(TCollectionItem* item) override {
    Log.push_back("update:" + (item ? UnicodeToUtf8(static_cast<TNamedItem*>(item)->Text) : std::string("*")));
  }
};

TEST(PersistentTest, AssignWithoutAKnownSourceRaisesTheConversionError) {
  TLoggedCollection c;
  TNamedItem* item = c.AddNamed(u"a");
  TStringList strings;
  struct Case {
    TPersistent* dest;
    TPersistent* source;
    const char16_t* message;
  };
  // The messages use the class names from the class records. The collection here is a
  // TLoggedCollection, but it declares no record of its own and is therefore reported as
  // TCollection.
  const Case cases[] = {
      {item, &c, u"Cannot assign a TCollection to a TNamedItem"},
      {item, nullptr, u"Cannot assign a nil to a TNamedItem"},
      {&c, item, u"Cannot assign a TNamedItem to a TCollection"},
      {&strings, item, u"Cannot assign a TNamedItem to a TStringList"},
  };
  for (const Case& k : cases) {
    try {
      k.dest->Assign(k.source);
      ADD_FAILURE() << UnicodeToUtf8(k.message);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), k.message);
    }
  }
  TStringList other;
  other.Add(u"x");
  // The cast leaves only the base type visible, so the list has to recognise another list at run
  // time.
  strings.Assign(static_cast<TPersistent*>(&other));
  EXPECT_EQ(strings.GetCommaText(), u"x");
}

TEST(PersistentTest, CollectionReportsAddsDeletesAndChanges) {
  TLoggedCollection c;
  c.AddNamed(u"a");  // Text is set after the item is added, so the log shows it empty
  c.Log.clear();
  c.At(0)->Touch(false);
  c.At(0)->Touch(true);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"update:a", "update:*"}));

  c.AddNamed(u"b");
  c.AddNamed(u"c");
  c.Log.clear();
  c.Delete(1);
  EXPECT_EQ(c.Log, (std::vector<std::string>{"deleting:b", "extracting:b", "update:*"}));
  EXPECT_EQ(c.Texts(), "ac");

  c.Log.clear();
  // Two calls nest: the first EndUpdate lowers the count from 2 to 1 and releases nothing, the
  // second reaches 0 and sends one update for the whole collection. Add notifications are not held
  // back meanwhile.
  c.BeginUpdate();
  c.BeginUpdate();
  c.At(0)->Touch(false);
  c.AddNamed(u"d");
  c.EndUpdate();
  EXPECT_EQ(c.Log, (std::vector<std::string>{"added:"}));  // no updates while counting
  c.EndUpdate();
  EXPECT_EQ(c.Log.back(), "update:*");
  EXPECT_EQ(c.UpdateCount(), 0);

  c.Log.clear();
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.Log.back(), "update:*");
  // Three items (a, c and d) are removed, yet the whole-collection update comes once.
  EXPECT_EQ(std::count(c.Log.begin(), c.Log.end(), "update:*"), 1);
}

TEST(PersistentTest, CollectionIndexesIdsAndBounds) {
  TLoggedCollection c;
  for (const char16_t* t : {u"a", u"b", u"c"}) c.AddNamed(t);
  // IDs count up from 0 in order of creation, not position: the item inserted below at index 1
  // gets ID 3.
  EXPECT_EQ(c.At(2)->GetID(), 2);
  auto* x = static_cast<TNamedItem*>(c.Insert(1));
  x->Text = u"x";
  EXPECT_EQ(c.Texts(), "axbc");
  EXPECT_EQ(x->GetID(), 3);
  EXPECT_EQ(x->GetIndex(), 1);
  EXPECT_EQ(c.FindItemID(3), x);
  EXPECT_EQ(c.FindItemID(42), nullptr);

  // The index is the final position: moving a from 0 to 3 turns "axbc" into "xbca". With four
  // items 3 is the last valid index, and a refused move leaves the order as it was.
  c.At(0)->SetIndex(3);
  EXPECT_EQ(c.Texts(), "xbca");
  EXPECT_THROW(c.At(3)->SetIndex(4), EListError);
  EXPECT_THROW(c.At(3)->SetIndex(-1), EListError);
  EXPECT_EQ(c.Texts(), "xbca");
  EXPECT_EQ(c.At(0)->GetCollection(), &c);
  EXPECT_EQ(c.At(0)->GetOwner(), &c);

  delete c.At(1);  // an item freed directly leaves its collection
  EXPECT_EQ(c.Texts(), "xca");

  // Three items remain, so these are the nearest invalid indexes on either side.
  for (int bad : {-1, 3}) {
    try {
      c.GetItem(bad);
      ADD_FAILURE() << bad;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), u"List index out of bounds (" + IntToStr(bad) + u")");
    }
  }
}

TEST(PersistentTest, CollectionAssignCopiesItems) {
  TLoggedCollection a, b;
  a.AddNamed(u"p");
  a.AddNamed(u"q");
  b.AddNamed(u"old");
  b.Assign(&a);
  EXPECT_EQ(b.Texts(), "pq");
  EXPECT_NE(b.At(0), a.At(0));
  b.SetItem(1, a.At(0));
  EXPECT_EQ(b.Texts(), "pp");
  // Assigning a collection to itself must keep its items; clearing the target before copying would
  // empty the source too.
  b.Assign(&b);
  EXPECT_EQ(b.Texts(), "pp");

  // An item moved to another collection belongs to that one.
  TNamedItem* moved = a.At(0);
  moved->SetCollection(&b);
  EXPECT_EQ(a.Texts(), "q");
  EXPECT_EQ(b.Texts(), "ppp");
}

TEST(PersistentTest, ComponentsFreeWhatTheyOwn) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* a = new TComponent(owner.get());
  auto* b = new TComponent(a);
  // Only direct children count: b belongs to a, so the owner sees one component.
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(b->Owner(), a);
  // This must come before a is deleted, since a would otherwise free b along with itself.
  owner->InsertComponent(b);  // changes owner
  EXPECT_EQ(a->ComponentCount(), 0);
  EXPECT_EQ(owner->ComponentCount(), 2);
  delete a;  // leaves its owner
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_EQ(owner->GetComponent(0), b);
  EXPECT_THROW(owner->GetComponent(1), EListError);
  owner.reset();  // frees b; the sanitizer would see a leak or a double free
}

// Classes without properties of their own describe themselves with the one macro: an abstract
// base that cannot be made by name, and a component made by name without an owner.
class TAbstractTool : public TComponent {
  TAVRELO_PERSISTENT(TAbstractTool, TComponent)
 public:
  using TComponent::TComponent;
  virtual int Run() = 0;
};
class TCountingTool : public TAbstractTool {
  TAVRELO_PERSISTENT(TCountingTool, TAbstractTool)
 public:
  using TAbstractTool::TAbstractTool;
  int Run() override { return 1; }
};
TAVRELO_CLASS_INFO(TAbstractTool, TComponent)
TAVRELO_CLASS_INFO(TCountingTool, TAbstractTool)

TEST(PersistentTest, TheClassInfoMacroGivesNameBaseAndCreation) {
  const TClassInfo& abstractInfo = TAbstractTool::StaticClassInfo();
  const TClassInfo& info = TCountingTool::StaticClassInfo();
  EXPECT_EQ(abstractInfo.ClassName, u"TAbstractTool");
  EXPECT_EQ(abstractInfo.Parent, &TComponent::StaticClassInfo());
  // Run is pure virtual, so no object of this class can exist and its record offers no creation
  // function.
  EXPECT_FALSE(abstractInfo.Create);
  EXPECT_EQ(info.ClassName, u"TCountingTool");
  EXPECT_EQ(info.Parent, &abstractInfo);
  EXPECT_TRUE(info.InheritsFrom(TComponent::StaticClassInfo()));
  EXPECT_TRUE(info.Properties.empty());
  EXPECT_EQ(&TCountingTool::StaticClassInfo(), &info);  // one record
  // Stops the test when there is no creation function, because the next line calls it.
  ASSERT_TRUE(info.Create);
  const std::unique_ptr<TPersistent> made = info.Create();
  EXPECT_EQ(&made->ClassInfo(), &info);
  EXPECT_EQ(made->ClassName(), u"TCountingTool");
  EXPECT_EQ(static_cast<TComponent*>(made.get())->Owner(), nullptr);
}

}  // namespace
