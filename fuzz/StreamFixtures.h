// Components with one property of every streamed kind, nested objects, a collection, a binary
// and a custom property, a picture, and child components: what the component-stream target
// reads into and the seed maker writes.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/ComponentStream.h"
#include "platform/graphics/PictureStartUp.h"
#include "platform/graphics/Pictures.h"

namespace fuzz {

// Models a small component tree for streaming: a TFuzzPanel holds a collection of TFuzzItem, a
// picture and child panels, and each item embeds a TFuzzFont. Each class describes its published
// properties in a table built by StaticClassInfo, which ties a property name to a getter and, for
// plain values, a setter. Data that does not fit the table, such as an item's binary block and a
// panel's Id, goes through DefineProperties instead. RegisterStreamFixtures has to run before a
// stream can create a panel from its class name.
enum TMarkKind { mkBullet, mkDecimal, mkRoman };
enum TMarkOption { moContinuous, moReset, moLegal };
using TMarkOptions = TSet<TMarkOption, 3>;

// Names stand in the order of the enumerators, so a name's index is its value: mkDecimal is 1 in
// both. A new enumerator needs its name at the same place.
inline const std::vector<UnicodeString> KindNames = {u"mkBullet", u"mkDecimal", u"mkRoman"};
inline const std::vector<UnicodeString> OptionNames = {u"moContinuous", u"moReset", u"moLegal"};

class TFuzzFont : public TPersistent {
  TAVRELO_PERSISTENT(TFuzzFont, TPersistent)
 public:
  UnicodeString Name = u"Arial";
  // A set over the three options; TSet's second argument has to grow with the enum.
  TMarkOptions Style;
  const UnicodeString& GetName() const { return Name; }
  void SetName(const UnicodeString& v) { Name = v; }
  TMarkOptions GetStyle() const { return Style; }
  void SetStyle(const TMarkOptions& v) { Style = v; }
};

// The table is a local static, built on the first call and shared by every instance; it chains to
// the parent class's table through inherited.
inline const TClassInfo& TFuzzFont::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TFuzzFont>(u"TFuzzFont", &inherited::StaticClassInfo())
          .String(u"Name", &TFuzzFont::GetName, &TFuzzFont::SetName)
          .Set(u"Style", &TFuzzFont::GetStyle, &TFuzzFont::SetStyle, OptionNames, TMarkOptions{})
          .Build();
  return info;
}

class TFuzzItem : public TCollectionItem {
  TAVRELO_PERSISTENT(TFuzzItem, TCollectionItem)
 public:
  explicit TFuzzItem(TCollection* c) : TCollectionItem(c) {}
  TMarkKind Kind = mkBullet;
  int Start = 1;
  std::int64_t Big = 0;
  long double Indent = 0;
  float Ratio = 0;
  bool Flag = false;
  UnicodeString Text;
  std::string Bytes;
  // Not in the property table; it is streamed only by DefineProperties.
  std::string Data;
  TFuzzFont Font;

  TMarkKind GetKind() const { return Kind; }
  void SetKind(TMarkKind v) { Kind = v; }
  int GetStart() const { return Start; }
  void SetStart(int v) { Start = v; }
  std::int64_t GetBig() const { return Big; }
  void SetBig(std::int64_t v) { Big = v; }
  long double GetIndent() const { return Indent; }
  void SetIndent(long double v) { Indent = v; }
  float GetRatio() const { return Ratio; }
  void SetRatio(float v) { Ratio = v; }
  bool GetFlag() const { return Flag; }
  void SetFlag(bool v) { Flag = v; }
  UnicodeString GetText() const { return Text; }
  void SetText(const UnicodeString& v) { Text = v; }
  std::string GetBytes() const { return Bytes; }
  void SetBytes(const std::string& v) { Bytes = v; }
  // There is no setter: the font is a member of the item, so its properties are read into the
  // existing object and the pointer must not be deleted.
  TFuzzFont* GetFont() { return &Font; }

  // The last argument tells whether there is anything to write, so an item with empty Data leaves
  // the property out. Reading sizes Data to the whole stream first and then fills it, replacing
  // what was there.
  void DefineProperties(TFiler& filer) override {
    filer.DefineBinaryProperty(
        u"Data",
        [this](TStream& s) {
          Data.resize(static_cast<std::size_t>(s.GetSize()));
          s.ReadBuffer(Data.data(), s.GetSize());
        },
        [this](TStream& s) { s.WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size())); }, !Data.empty());
  }
};

// The defaults given here (mkBullet, 1, 0, false) repeat the member initializers. Keep the two
// equal: a value left out of a stream as default stays as the constructor set it.
inline const TClassInfo& TFuzzItem::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TFuzzItem>(u"TFuzzItem", &inherited::StaticClassInfo())
          .Enum(u"Kind", &TFuzzItem::GetKind, &TFuzzItem::SetKind, KindNames, mkBullet)
          .Integer(u"Start", &TFuzzItem::GetStart, &TFuzzItem::SetStart, 1)
          .Int64(u"Big", &TFuzzItem::GetBig, &TFuzzItem::SetBig, 0)
          .Float(u"Indent", &TFuzzItem::GetIndent, &TFuzzItem::SetIndent)
          .Float(u"Ratio", &TFuzzItem::GetRatio, &TFuzzItem::SetRatio, ftSingle)
          .Boolean(u"Flag", &TFuzzItem::GetFlag, &TFuzzItem::SetFlag, false)
          .String(u"Text", &TFuzzItem::GetText, &TFuzzItem::SetText)
          .AnsiStr(u"Bytes", &TFuzzItem::GetBytes, &TFuzzItem::SetBytes)
          .Object(u"Font", &TFuzzItem::GetFont)
          .Build();
  return info;
}

// A component with children of its own kind, a collection and a picture.
class TFuzzPanel : public TComponent {
  TAVRELO_PERSISTENT(TFuzzPanel, TComponent)
 public:
  // Items gets the panel as its owner and a factory that makes TFuzzItem objects, so items need no
  // class registration.
  explicit TFuzzPanel(TComponent* owner = nullptr)
      : TComponent(owner), Items(this, &NewCollectionItem<TFuzzItem>) {}
  TOwnedCollection Items;
  TPicture Picture;
  UnicodeString Caption;
  int Id = 0;
  // Plain pointers in order of attachment; destroying the vector deletes no panel.
  std::vector<TFuzzPanel*> Children;

  const UnicodeString& GetCaption() const { return Caption; }
  void SetCaption(const UnicodeString& v) { Caption = v; }
  TCollection* GetItems() { return &Items; }
  TPicture* GetPicture() { return &Picture; }
  // Condition for storing the Picture property: a panel without a graphic writes none.
  bool HasPicture() const { return Picture.GetGraphic() != nullptr; }

  // Id is written only when it is not 0, which is also its initial value, so a panel read without
  // it keeps 0.
  void DefineProperties(TFiler& filer) override {
    filer.DefineProperty(
        u"Id", [this](TReader& r) { Id = r.ReadInteger(); }, [this](TWriter& w) { w.WriteInteger(Id); }, Id != 0);
  }
  // Passes on the direct children only; deeper levels are reached when each child is asked in
  // turn.
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override {
    for (TFuzzPanel* c : Children) proc(c);
  }
  bool HasParent() const override { return true; }
  // Attaches this panel to its parent by adding it to Children, the list GetChildren walks. A null
  // value or a component of another class fails the cast and changes nothing.
  void SetParentComponent(TComponent* value) override {
    if (auto* p = dynamic_cast<TFuzzPanel*>(value)) p->Children.push_back(this);
  }
};

inline const TClassInfo& TFuzzPanel::StaticClassInfo() {
  static const TClassInfo info = TClassInfoBuilder<TFuzzPanel>(u"TFuzzPanel", &inherited::StaticClassInfo())
                                     .String(u"Caption", &TFuzzPanel::GetCaption, &TFuzzPanel::SetCaption)
                                     .Object(u"Items", &TFuzzPanel::GetItems)
                                     .Object(u"Picture", &TFuzzPanel::GetPicture)
                                     .StoredIf(&TFuzzPanel::HasPicture)
                                     .Build();
  return info;
}

// Only the panel is registered from here, since fonts are members and items come from the
// collection's factory; the picture classes are registered for the graphics a Picture may hold.
inline void RegisterStreamFixtures() {
  RegisterClass(TFuzzPanel::StaticClassInfo());
  RegisterPictureClasses();
}

}  // namespace fuzz
