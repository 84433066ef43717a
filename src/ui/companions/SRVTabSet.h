// The document tab strip: a row (or column) of captioned tabs with optional images, a close
// button on each tab, two scroll buttons when the tabs do not fit, dragging of tabs to reorder
// them, keyboard and wheel scrolling, and skinning through a skin manager. It paints itself
// completely. The main window keeps one tab per open document in it.
#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/ImageList.h"
#include "ui/companions/SRVControl.h"
#include "ui/companions/SRVSkinManager.h"

// Declared ahead because the tab, collection, margins and close button classes below each keep a
// pointer to the strip, while the strip, defined last, owns these objects and needs their full
// definitions.
class TSRVTabSet;

enum TSRVTSCloseButtonVisibility { srvcbvAlways, srvcbvHot, srvcbvActive };
enum TSRVTabSetKind { srvtskHorizontal, srvtskVertical };
enum TSRVScrollerPosition { srvpsBegin, srvpsEnd };
enum TSRVTHAlign { srvthaLeft, srvthaCenter, srvthaRight };
enum TSRVTVAlign { srvtvaTop, srvtvaCenter, srvtvaBottom };

// One tab's data. Each setter goes through Set, so the strip is told only when a value really
// changes. BoundsRect is a plain public field outside that path: the layout pass can write it
// without setting off a repaint.
class TSRVTabItem : public TCollectionItem {
 public:
  explicit TSRVTabItem(TCollection* Collection);
  void Assign(TPersistent* Source) override;
  UnicodeString GetDisplayName() const override { return FText; }

  int GetTag() const { return FTag; }
  void SetTag(int Value) { Set(FTag, Value); }
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { Set(FImageIndex, Value); }
  const UnicodeString& GetText() const { return FText; }
  void SetText(const UnicodeString& Value) { Set(FText, Value); }
  int GetSkinSchemeIndex() const { return FSkinSchemeIndex; }
  void SetSkinSchemeIndex(int Value) { Set(FSkinSchemeIndex, Value); }
  int GetSkinFontIndex() const { return FSkinFontIndex; }
  void SetSkinFontIndex(int Value) { Set(FSkinFontIndex, Value); }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { Set(FEnabled, Value); }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { Set(FVisible, Value); }
  // The tab's rectangle before scrolling, set by the layout pass.
  TRect BoundsRect;

 private:
  // V is deduced from both arguments, so the field and the value must have exactly the same type.
  // Assigning an equal value returns before the repaint, which makes it cheap to set properties
  // again in a loop.
  template <typename V>
  void Set(V& Field, const V& Value) {
    if (Field == Value) return;
    Field = Value;
    RepaintStrip();
  }
  // Only declared here: TSRVTabSet is still an incomplete type at this point, so an inline body
  // could not call the strip.
  void RepaintStrip();
  // The image index starts at -1, outside the range of list positions, because 0 would already
  // name the first image.
  int FTag = 0, FImageIndex = -1;
  UnicodeString FText;
  int FSkinSchemeIndex = -1, FSkinFontIndex = -1;
  bool FEnabled = true, FVisible = true;
};

// The strip owns this collection, and the collection points back at the strip without owning it.
// Code that reaches the strip through Strip() has to allow for null, which is what Detach leaves
// behind.
class TSRVTabCollection : public TCollection {
 public:
  explicit TSRVTabCollection(TSRVTabSet* Owner);
  TPersistent* GetOwner() const override;
  TSRVTabSet* Strip() const { return FOwner; }
  // The cast is unchecked, so the collection must be built to hold TSRVTabItem objects and nothing
  // else. AddTab relies on the same rule for the item Add returns.
  TSRVTabItem* GetTab(int Index) const { return static_cast<TSRVTabItem*>(GetItem(Index)); }
  TSRVTabItem* AddTab() { return static_cast<TSRVTabItem*>(Add()); }
  // The captions in order.
  std::vector<UnicodeString> Texts() const;
  // The strip forgets its tabs' changes while it goes.
  void Detach() { FOwner = nullptr; }

 protected:
  // A tab added or removed: the strip lays its tabs out again and repaints.
  void Update(TCollectionItem* Item) override;

 private:
  TSRVTabSet* FOwner;
};

// The four lengths are plain public fields, so writing one directly tells the strip nothing.
class TSRVMargins : public TPersistent {
 public:
  explicit TSRVMargins(TSRVTabSet* Owner) : FOwner(Owner) {}
  void Assign(TPersistent* Source) override;
  int Left = 3, Top = 3, Right = 3, Bottom = 3;
  void SetMargins(int ALeft, int ATop, int ARight, int ABottom);

 private:
  TSRVTabSet* FOwner;
};

class TSRVCloseButton : public TPersistent {
 public:
  explicit TSRVCloseButton(TSRVTabSet* Owner) : FOwner(Owner) {}
  void Assign(TPersistent* Source) override;
  TSRVTHAlign HorizontalAlign = srvthaRight;
  TSRVTVAlign VerticalAlign = srvtvaTop;
  bool Visible = true;
  // Lengths in 96-dpi units. Drawing and hit testing need the GetActual values instead: a Width of
  // 10 stands for 15 pixels on a strip at 144 dpi.
  int IndentX = 3, IndentY = 3, Width = 10, Height = 10;
  TSRVTSCloseButtonVisibility Visibility = srvcbvAlways;
  bool AllowCloseLastTab = true;
  // Every change but AllowCloseLastTab repaints the strip: call after changing the fields.
  void Changed();
  // The lengths at the strip's resolution.
  int GetActualWidth() const;
  int GetActualHeight() const;
  int GetActualIndentX() const;
  int GetActualIndentY() const;

 private:
  TSRVTabSet* FOwner;
};

using TSRVTabMoveEvent = std::function<void(TSRVTabSet* Sender, int NewTabIndex, int OldTabIndex)>;
using TSRVCloseTabEvent = std::function<void(TSRVTabSet* Sender, int TabIndex, bool& CanClose)>;
using TSRVDrawTabSetEvent = std::function<void(TSRVTabSet* Sender, TCanvas* Canvas, const TRect& ARect,
                                               const TRect& PaintRect, TSRVDrawStates State, bool& DoDefault)>;
using TSRVDrawTabEvent =
    std::function<void(TSRVTabSet* Sender, TCanvas* Canvas, const TRect& ARect, const TRect& PaintRect, int TabIndex,
                       TSRVDrawStates State, bool& DoDefault)>;

// The strip holds its tabs, margins, close button and bitmaps in unique_ptr members and hands out
// raw pointers to the first three, which callers must not delete and must not use after the strip
// has gone. The image list and skin manager are the other way round: borrowed raw pointers that
// the strip does not keep alive.
class TSRVTabSet : public TCustomControl, public TSRVSkinClient, public ISRVPageHosted {
 public:
  explicit TSRVTabSet(TComponent* AOwner);
  ~TSRVTabSet() override;

  // The two ids must stay different, because TimerTick receives nothing but the id to tell one
  // timer from the other.
  static constexpr std::uintptr_t MouseTimer = 2, KeyTimer = 3;

  TSRVTabCollection* Tabs() { return FTabs.get(); }
  void SetTabs(TSRVTabCollection* Value);
  TSRVMargins* Margins() { return FMargins.get(); }
  void SetMargins(TSRVMargins* Value);
  TSRVCloseButton* CloseButton() { return FCloseButton.get(); }
  void SetCloseButton(TSRVCloseButton* Value);

  int GetTabIndex() const { return FTabIndex; }
  // Selects a tab: -1 scrolls back to the start, a valid index scrolls it into view; then the
  // strip repaints and raises OnChange. An equal value does nothing.
  void SetTabIndex(int Value);

  int GetMinTabSize() const { return FMinTabSize; }
  void SetMinTabSize(int Value);
  int GetMaxTabSize() const { return FMaxTabSize; }
  void SetMaxTabSize(int Value);
  int GetTabHeight() const { return FTabHeight; }
  void SetTabHeight(int Value);
  bool GetAutoTabWidth() const { return FAutoTabWidth; }
  void SetAutoTabWidth(bool Value);
  int GetIndent() const { return FIndent; }
  void SetIndent(int Value);
  TSRVTHAlign GetTextAlignH() const { return FTextAlignH; }
  // Like the other setters built on SetLayoutField, this lays the tabs out again and repaints, but
  // only when the value differs from the current one.
  void SetTextAlignH(TSRVTHAlign Value) { SetLayoutField(FTextAlignH, Value); }
  TSRVTVAlign GetTextAlignV() const { return FTextAlignV; }
  void SetTextAlignV(TSRVTVAlign Value) { SetLayoutField(FTextAlignV, Value); }
  TSRVTabSetKind GetKind() const { return FKind; }
  void SetKind(TSRVTabSetKind Value) { SetLayoutField(FKind, Value); }
  int GetSpacings() const { return FSpacings; }
  void SetSpacings(int Value) { SetLayoutField(FSpacings, Value); }
  int GetScrollButtonWidth() const { return FScrollButtonWidth; }
  void SetScrollButtonWidth(int Value) { SetLayoutField(FScrollButtonWidth, Value); }
  bool GetMirrorText() const { return FMirrorText; }
  void SetMirrorText(bool Value) { SetLayoutField(FMirrorText, Value); }
  TCustomImageList* GetImageList() const { return FImageList; }
  // Only the pointer is compared, so handing over the same list after changing its pictures does
  // nothing here. The list is not owned and must outlive its use by the strip.
  void SetImageList(TCustomImageList* Value) { SetLayoutField(FImageList, Value); }
  TSRVScrollerPosition GetScrollerPosition() const { return FScrollerPosition; }
  void SetScrollerPosition(TSRVScrollerPosition Value) { FScrollerPosition = Value; }
  TSRVSkinManager* GetSkinManager() const { return FSkinManager; }
  void SetSkinManager(TSRVSkinManager* Value);
  int GetSkinSchemeIndex() const { return FSkinSchemeIndex; }
  void SetSkinSchemeIndex(int Value);
  bool GetRestrictMove() const { return FRestrictMove; }
  void SetRestrictMove(bool Value) { FRestrictMove = Value; }
  bool GetCanMoveTabs() const { return FCanMoveTabs; }
  void SetCanMoveTabs(bool Value) { FCanMoveTabs = Value; }
  int GetScrollingDelay() const { return FScrollingDelay; }
  void SetScrollingDelay(int Value) { FScrollingDelay = Value; }
  bool GetDoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value);
  int GetScrollOffs() const { return FScrollOffs; }
  // Stores the offset as given, with no clamping, layout or repaint, so a caller that wants the
  // move to show has to invalidate the strip.
  void SetScrollOffs(int Value) { FScrollOffs = Value; }
  int GetMovingTabIndex() const { return FMovingTabIndex; }
  // The lock is a counter, so calls nest: two BeginUpdate calls bring it from 0 to 2 and need two
  // EndUpdate calls to balance them.
  void BeginUpdate() { ++LockUpdate; }
  void EndUpdate();

  // Geometry.
  TRect GetTabsRect() const;
  TRect GetTabRect(int TabIndex) const;
  TRect GetTabTextRect(int TabIndex);
  TRect GetCloseAtTabIndex(int TabIndex) const;
  bool IsTabVisible(int TabIndex, bool IsFullVisible) const;
  int GetTabIndexAtPos(int X, int Y) const;
  int FirstTabIndex() const;
  int LastTabIndex() const;
  void ScrollToTab(int TabIndex);
  TRect GetScrollerRect() const { return RScroller; }
  bool GetIsScrollShow() const { return IsScrollShow; }
  // The layout pass: the scroll buttons' place, every visible tab's rectangle.
  void UpdateLayout();
  // A tab's length along the strip (-1 for an index outside the list).
  int TabLength(int TabIndex);

  // Draws the whole strip onto a canvas at its origin (Paint does it on the strip's own).
  void DrawStrip(TCanvas* Canvas);

  // States, for tests.
  int GetTabMouseHot() const { return IsTabMouseHot; }
  int GetCloseMouseHot() const { return IsCloseMouseHot; }
  bool GetIsMouseDown() const { return IsMouseDown; }

  // Any of these handlers may be unset, and calling an empty std::function throws, so each must be
  // tested before it is raised.
  std::function<void(TObject*)> OnChange, OnClick;
  TSRVTabMoveEvent OnTabMove;
  // The handler answers through the CanClose reference, so the variable passed in must hold its
  // default before the call; a handler that ignores it leaves that default standing. DoDefault in
  // the drawing events works the same way.
  TSRVCloseTabEvent OnCloseTab;
  TSRVDrawTabSetEvent OnDrawBorder, OnDrawDecButton, OnDrawIncButton, OnDrawBackground;
  TSRVDrawTabEvent OnDrawTab, OnDrawCloseButton;

  // Page hosting.
  void SetPageHosting(const TSRVPageHosting& Hosting) override;
  // The starting values, zero offsets and a scale of 1, describe a strip that is neither moved nor
  // resized.
  int ScreenOffX = 0, ScreenOffY = 0, CanvasOffX = 0, CanvasOffY = 0;
  float ScaleX = 1, ScaleY = 1;
  bool ParentSRV = false, Printing = false;
  TRVDocRotation Rotation = rvrotNone;

  void Dispatch(TMessage& Message) override;
  void SkinChanged() override { Invalidate(); }
  void SkinManagerGone(TSRVSkinManager* Manager) override;
  // The strip's lengths are 96-dpi values scaled to its resolution.
  int Scaled(int Value) const;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void Resize() override;

 private:
  // The shared path of the setters that affect geometry. V is deduced from the field and the value
  // alike, so both must have the same type. On a new strip SetSpacings(0) returns at the first
  // test, since FSpacings already is 0.
  template <typename V>
  void SetLayoutField(V& Field, V Value) {
    if (Field == Value) return;
    Field = Value;
    // Runs after the field is stored, so that the layout pass reads the new value, and before
    // Invalidate, so that the repaint finds the new rectangles.
    UpdateLayout();
    Invalidate();
  }
  bool Horizontal() const { return FKind == srvtskHorizontal; }
  // Along and AlongEnd give a rectangle's near and far edge in the direction the tabs run, so one
  // piece of code can serve both kinds. For a rectangle from (10, 0) to (60, 20) they give 10 and
  // 60 on a horizontal strip, 0 and 20 on a vertical one.
  int Along(const TRect& R) const { return Horizontal() ? R.Left : R.Top; }
  int AlongEnd(const TRect& R) const { return Horizontal() ? R.Right : R.Bottom; }
  TRect MoveAlong(const TRect& R, int D) const;
  bool CloseButtonsShown() const;
  bool CloseButtonDrawn(int TabIndex) const;
  void CaptionFont(TFont& Out, int TabIndex, bool Hot, bool Down, bool Selected, bool ForMeasure);
  int CaptionExtent(TCanvas* C, const UnicodeString& Text);
  void DrawTab(TCanvas* C, int TabIndex, const TRect& PaintRect);
  void DrawCloseButton(TCanvas* C, int TabIndex, const TRect& PaintRect);
  void DrawScrollButtons(TCanvas* C, const TRect& PaintRect);
  void DrawFrame(TCanvas* C, const TRect& R, bool Pressed);
  void UpdateHot(int X, int Y);
  void ButtonUpSteps(int X, int Y);
  void DragTo(int X, int Y);
  void TimerTick(std::uintptr_t Id);
  void CloseTab(int Index);

  // Members are destroyed in reverse order of declaration, so the bitmaps, close button and
  // margins go before the tab collection.
  std::unique_ptr<TSRVTabCollection> FTabs;
  std::unique_ptr<TSRVMargins> FMargins;
  std::unique_ptr<TSRVCloseButton> FCloseButton;
  std::unique_ptr<TBitmap> Buffer;
  std::unique_ptr<TBitmap> FMeasure;  // a canvas for measuring captions

  bool IsMouseDown = false, IsKeyDown = false, IsByse = false, IsMouseUp = false;
  bool IsDecMouseDown = false, IsIncMouseDown = false;
  // The two tab and close button values here are ints starting at -1, not flags. Compare them with
  // -1 rather than testing them for truth, because 0 is the first tab and -1 would count as true.
  int IsTabMouseDown = -1, dPosTabMoving = 0, IsCloseMouseDown = -1;
  bool IsDecMouseHot = false, IsIncMouseHot = false;
  // As with the pressed indexes above, -1 is the starting value and 0 is a real tab.
  int IsTabMouseHot = -1, IsCloseMouseHot = -1;
  WORD kdCharCode = 0;
  TRect RScroller;
  bool IsScrollShow = false;
  int LockUpdate = 0;
  int FMovingTabIndex = -1;
  int FMinTabSize = 0;
  bool FAutoTabWidth = true, FRestrictMove = false, FCanMoveTabs = true;
  // Kept unscaled, in 96-dpi units, so that a change of resolution does not build up rounding
  // errors; a height of 20 stands for 30 pixels at 144 dpi.
  int FTabHeight = 20, FMaxTabSize = 200;
  TSRVScrollerPosition FScrollerPosition = srvpsEnd;
  int FIndent = 5;
  // A new strip has no tab selected, so SetTabIndex(-1) on it changes nothing and raises no
  // OnChange.
  int FTabIndex = -1;
  TSRVTHAlign FTextAlignH = srvthaLeft;
  TSRVTVAlign FTextAlignV = srvtvaCenter;
  TCustomImageList* FImageList = nullptr;
  TSRVTabSetKind FKind = srvtskHorizontal;
  // Kept apart from the tabs' BoundsRect values, which are stored before scrolling.
  int FScrollOffs = 0;
  int FScrollingDelay = 100;
  bool FMirrorText = false;
  int FSpacings = 0;
  int FScrollButtonWidth = 15;
  // A borrowed pointer. SkinManagerGone is the notice that the manager is going, after which this
  // pointer must not be used.
  TSRVSkinManager* FSkinManager = nullptr;
  int FSkinSchemeIndex = 0;
  bool FDoubleBuffered = false;
};
