// Skins of the skinned controls (the scroll bars and the document tab strip). A skin is a named
// set of pictures ("elements", one picture per visual state), fonts (one font per state) and
// schemes that say, by element index, which element draws which part of a scroll bar, a tab
// strip or a box. A control refers to a manager and a scheme index; one skin of the manager is
// current. Any change of a skin, of the current index or of the list repaints every skinned
// control, so that switching skins at run time shows at once.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/base/Persistent.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"

class TSRVSkin;
class TSRVSkinManager;

// The visual state of a drawn part.
enum TSRVDrawState { srvdsHot, srvdsDown, srvdFocused, srvdsEnabled };
using TSRVDrawStates = TSet<TSRVDrawState, 8>;
// The set of the states whose flag is true.
TSRVDrawStates MakeSRVDrawStates(bool Hot, bool Down, bool Focused, bool Enabled);

// A collection owned by a skin (or, for the skin list, by a manager).
class TSRVSkinOwnedCollection : public TCollection {
 public:
  TSRVSkinOwnedCollection(TCollectionItemClass ItemClass, TPersistent* Owner) : TCollection(ItemClass), FOwner(Owner) {}
  TPersistent* GetOwner() const override { return FOwner; }
  // The skin that holds the collection (nil for the skin list itself).
  TSRVSkin* Skin() const;

 private:
  TPersistent* FOwner;  // not owned
};

// An item of a skin: its name ("<kind> <index at creation>" by default) and the repaint that
// every change of it asks for.
class TSRVSkinItem : public TCollectionItem {
 public:
  TSRVSkinItem(TCollection* Collection, const char16_t* Kind);
  const UnicodeString& GetName() const { return FName; }
  void SetName(const UnicodeString& Value) { FName = Value; }
  UnicodeString GetDisplayName() const override { return FName; }
  // Repaints every control of the owning manager's skins.
  void Repaint();

 protected:
  UnicodeString FName;
};

enum TSRVElementState { srvesDisabled, srvesNormal, srvesHot, srvesDown, srvesFocused };

class TSRVSkinElement : public TSRVSkinItem {
 public:
  explicit TSRVSkinElement(TCollection* Collection);
  // Reading a state's picture makes an empty one on first read.
  TPicture* GetPicture(TSRVElementState State);
  // The picture without making one (nil when it does not exist).
  TPicture* PeekPicture(TSRVElementState State) const;
  // Copies the picture into the element's own (nil frees it).
  void SetPicture(TSRVElementState State, TPicture* Value);
  // The state's picture is drawn by Draw when it is first read (or copied): the pictures of the
  // states a control has not been in yet (hot, pressed, disabled) cost the skin's making nothing.
  // As drawing into GetPicture's, it repaints no control.
  void SetPictureOnDemand(TSRVElementState State, std::function<void(TPicture&)> Draw);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value);
  TColor GetTranparentColor() const { return FTranparentColor; }
  void SetTranparentColor(TColor Value);
  // The five pictures, Color and TranparentColor; not Name.
  void Assign(TPersistent* Source) override;

 private:
  // Mutable: a picture given on demand is drawn by its first reader, PeekPicture too.
  mutable std::unique_ptr<TPicture> FPictures[5];
  mutable std::function<void(TPicture&)> FOnDemand[5];
  TColor FColor = clWhite;
  TColor FTranparentColor = clNone;
};

class TSRVSkinFont : public TSRVSkinItem {
 public:
  explicit TSRVSkinFont(TCollection* Collection);
  // Reading a state's font makes it (face "Tahoma") on first read; writing copies (nil frees).
  TFont* GetFont(TSRVElementState State);
  void SetFont(TSRVElementState State, const TFont* Value);
  bool Has(TSRVElementState State) const { return FFonts[State] != nullptr; }
  bool IsHot() const { return Has(srvesHot); }
  bool IsDown() const { return Has(srvesDown); }
  bool IsFocused() const { return Has(srvesFocused); }
  void Assign(TPersistent* Source) override;

 private:
  std::unique_ptr<TFont> FFonts[5];
};

// Element indexes of a scheme (-1: no element). Every setter repaints.
class TSRVSkinScheme : public TSRVSkinItem {
 public:
  TSRVSkinScheme(TCollection* Collection, const char16_t* Kind, int Count);
  int GetIndex(int Slot) const { return FIndexes[static_cast<std::size_t>(Slot)]; }
  void SetIndex(int Slot, int Value);
  void Assign(TPersistent* Source) override;

 private:
  std::vector<int> FIndexes;
};

class TSRVScrollBarSkinScheme : public TSRVSkinScheme {
 public:
  enum Slot {
    DecButton,
    IncButton,
    ThumbBegin,
    ThumbEnd,
    ThumbBackground,
    ThumbCenter,
    BorderBegin,
    BorderEnd,
    BorderBackground,
    Background,
    SlotCount
  };
  explicit TSRVScrollBarSkinScheme(TCollection* Collection)
      : TSRVSkinScheme(Collection, u"Scrollbar Scheme", SlotCount) {}
};

class TSRVTabSetSkinScheme : public TSRVSkinScheme {
 public:
  enum Slot {
    DecButton,
    IncButton,
    TabBegin,
    TabEnd,
    TabBackground,
    BorderBegin,
    BorderEnd,
    BorderBackground,
    BackgroundBegin,
    BackgroundEnd,
    BackgroundCenter,
    CloseButton,
    AddTabButton,
    FntTab,
    SlotCount
  };
  explicit TSRVTabSetSkinScheme(TCollection* Collection) : TSRVSkinScheme(Collection, u"TabSet Scheme", SlotCount) {}
};

class TSRVBoxScheme : public TSRVSkinScheme {
 public:
  enum Slot {
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    BackgroundBegin,
    BackgroundEnd,
    BackgroundCenter,
    SlotCount
  };
  explicit TSRVBoxScheme(TCollection* Collection) : TSRVSkinScheme(Collection, u"Box Scheme", SlotCount) {}
};

class TSRVSkin : public TSRVSkinItem {
 public:
  explicit TSRVSkin(TCollection* Collection);
  // Each collection is filled first when the skin's filling waits (FillWhenNeeded).
  TSRVSkinOwnedCollection* Fonts() { return Filled(&FFonts); }
  TSRVSkinOwnedCollection* Elements() { return Filled(&FElements); }
  TSRVSkinOwnedCollection* HorizontalScrollBarSchemes() { return Filled(&FHorizontalScrollBarSchemes); }
  TSRVSkinOwnedCollection* VerticalScrollBarSchemes() { return Filled(&FVerticalScrollBarSchemes); }
  TSRVSkinOwnedCollection* HorizontalTabSetSchemes() { return Filled(&FHorizontalTabSetSchemes); }
  TSRVSkinOwnedCollection* VerticalTabSetSchemes() { return Filled(&FVerticalTabSetSchemes); }
  TSRVSkinOwnedCollection* BoxSchemes() { return Filled(&FBoxSchemes); }
  // A skin that is made only when first used: Fill runs once, at the first look at any of its
  // collections (the skin chosen, copied or read), so a skin that is never chosen costs nothing
  // but its name.
  void FillWhenNeeded(std::function<void(TSRVSkin*)> Fill) { FPendingFill = std::move(Fill); }
  bool FillWaits() const { return static_cast<bool>(FPendingFill); }
  void FillNow() { Filled(nullptr); }
  TSRVSkinElement* AddElement(const UnicodeString& Name);
  TSRVSkinFont* AddFont(const UnicodeString& Name);
  // Name and all seven collections (each replaced by copies of the source's items).
  void Assign(TPersistent* Source) override;
  // The owning manager's InvalidateAll (when the skin sits in a manager's list; not while it is
  // being filled).
  void InvalidateAll();
  TSRVSkinManager* Manager() const;

 private:
  TSRVSkinOwnedCollection* Filled(TSRVSkinOwnedCollection* C) {
    if (FPendingFill) {
      // Its items tell no repaint each: whoever looks at the skin repaints with it made.
      FFilling = true;
      std::exchange(FPendingFill, nullptr)(this);
      FFilling = false;
    }
    return C;
  }
  TSRVSkinOwnedCollection FFonts, FElements, FHorizontalScrollBarSchemes, FVerticalScrollBarSchemes,
      FHorizontalTabSetSchemes, FVerticalTabSetSchemes, FBoxSchemes;
  std::function<void(TSRVSkin*)> FPendingFill;
  bool FFilling = false;
};

class TSRVSkinManager : public TComponent {
 public:
  explicit TSRVSkinManager(TComponent* AOwner);
  ~TSRVSkinManager() override;

  TSRVSkinOwnedCollection* Skins() { return FSkins.get(); }
  TSRVSkin* AddSkin(const UnicodeString& Name);
  // Copies the given list (nil clears it), then repaints everything.
  void SetSkins(TCollection* Value);
  int GetSkinIndex() const { return FSkinIndex; }
  // A changed value is stored (no range check) and everything repaints.
  void SetSkinIndex(int Value);
  // Skins[SkinIndex] when the index names a skin, else nil.
  TSRVSkin* CurrentSkin() const;

  // Lookups in the current skin: Index when valid, else DefaultIndex when valid, else nil.
  TSRVSkinFont* GetFont(int Index, int DefaultIndex) const;
  TSRVSkinElement* GetSkinElement(int Index, int DefaultIndex) const;
  // No fallback index for scroll-bar schemes.
  TSRVScrollBarSkinScheme* GetScrollVar(int Index, bool IsHorizontal) const;
  TSRVTabSetSkinScheme* GetTab(int Index, bool IsHorizontal, int DefaultIndex) const;
  TSRVBoxScheme* GetBox(int Index, int DefaultIndex) const;
  // Removes one skin or all of them, then repaints.
  void Delete(int Index);
  void Clear();
  // Repaints every skinned control of the program.
  void InvalidateAll();

  // Tells the manager's users that it goes (they drop their reference).
  std::function<void(TSRVSkinManager*)> OnDestroying;

 private:
  std::unique_ptr<TSRVSkinOwnedCollection> FSkins;
  int FSkinIndex = -1;
};

// True for an existing manager whose index names a skin.
bool IsSkinMode(const TSRVSkinManager* Manager);

// Every skinned control is listed while it lives, so that a skin change repaints it and a
// manager that goes is forgotten by it.
class TSRVSkinClient {
 public:
  TSRVSkinClient();
  virtual ~TSRVSkinClient();
  TSRVSkinClient(const TSRVSkinClient&) = delete;
  TSRVSkinClient& operator=(const TSRVSkinClient&) = delete;
  virtual void SkinChanged() = 0;
  virtual void SkinManagerGone(TSRVSkinManager* Manager) = 0;
};

// ---- the shared drawing rules ----------------------------------------------------------------------

// A picture exists, holds a graphic that is not empty and is at least 1 x 1.
bool IsPictureUsable(const TPicture* Picture);
// The picture for a state: Normal; Focused when the focus frame shows (when usable); Down when
// down, else Hot when hot (when usable); Disabled when disabled (when usable). Nil when the
// result is not usable.
TPicture* SkinPictureForState(const TSRVSkinElement* Element, bool Hot, bool Down, bool FocusShown, bool Enabled);
// Draws the element into R: nothing without an element or with an empty rectangle; the picture
// stretched over R (transparent by the element's colour), or R filled with Color. True when it drew.
bool DrawSkinElement(TCanvas* Canvas, const TRect& R, const TSRVSkinElement* Element, bool Hot, bool Down,
                     bool FocusShown, bool Enabled);
// A three-piece band over R along the length (horizontal: widths): the begin piece at its
// picture's natural length, the end piece likewise at the far end, the middle between them.
// Answers whether the middle piece drew.
struct TSRVBandResult {
  bool Begin = false, Middle = false, End = false;
  bool Any() const { return Begin || Middle || End; }
};
TSRVBandResult DrawSkinBand(TCanvas* Canvas, const TRect& R, bool Horizontal, const TSRVSkinElement* BeginE,
                            const TSRVSkinElement* EndE, const TSRVSkinElement* MiddleE, bool Hot, bool Down,
                            bool FocusShown, bool Enabled);
