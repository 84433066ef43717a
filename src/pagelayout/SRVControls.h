// The page-layout editor's companion controls as the editor sees them: its scroll bars, the button
// bars beside them with their buttons, its zoom panel, and the controls that live on its pages.
// The editor holds them through these bases; the companions' library (ui_companions) installs
// the skinned controls it really makes (SetSRVCompanionFactory at start-up). Without it the
// editor makes the plain bars of this header, which paint plainly and keep the scroll model.
#pragma once

#include <functional>

#include "engine/foundation/RVFuncs.h"
#include "platform/base/Persistent.h"
#include "platform/ui/Controls.h"

class TSRVSkinManager;  // skins: the companions' library
class TSViroZereEdit;

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

class TSRVCustomScrollBar : public TCustomControl {
 public:
  explicit TSRVCustomScrollBar(TComponent* AOwner);

  TScrollBarKind GetKind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  int GetMin() const { return FMin; }
  void SetMin(int Value);
  int GetMax() const { return FMax; }
  void SetMax(int Value);
  // Limited to Min .. Max; repaints when it changes.
  int GetPageSize() const { return FPageSize; }
  virtual void SetPageSize(int Value);
  // Read: the stored position within Min .. Max - PageSize + 1 (the upper bound first, then the
  // lower; corrected when outside). Write: raises OnScroll with scTrack while the bar is enabled,
  // visible and has a handler, then stores the (possibly changed) position within the same
  // limits and repaints.
  int GetPosition();
  virtual void SetPosition(int Value);
  int GetSmallChange() const { return FSmallChange; }
  void SetSmallChange(int Value) { FSmallChange = Value; }
  int GetLargeChange() const { return FLargeChange; }
  void SetLargeChange(int Value) { FLargeChange = Value; }
  TSRVSkinManager* GetSkinManager() const { return FSkinManager; }
  virtual void SetSkinManager(TSRVSkinManager* Value);
  int GetSkinSchemeIndex() const { return FSkinSchemeIndex; }
  virtual void SetSkinSchemeIndex(int Value);

  std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)> OnScroll;
  // Raised after the position or the range changed.
  std::function<void(TObject* Sender)> OnChange;
  // The thumb in client coordinates.
  virtual TRect ThumbRect() const;

 protected:
  // The position as stored, without correction.
  int StoredPosition() const { return FPosition; }
  // The range or the position changed: OnChange.
  virtual void Change();
  void Paint() override;
  // The left button pages beside the thumb (by the page size, else LargeChange) and drags the
  // thumb itself.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  int Clamp(int Value) const;

  TSRVSkinManager* FSkinManager = nullptr;
  int FSkinSchemeIndex = 0;

 private:
  bool FDragging = false;
  int FDragOffset = 0;

  TScrollBarKind FKind = sbHorizontal;
  int FMin = 0, FMax = 100, FPageSize = 0, FPosition = 0;
  int FSmallChange = 1, FLargeChange = 1;
};

class TSRVButtonCollection;

// One button of a button bar. A grouped button (GroupIndex > 0) without AllowAllUp is a radio
// button: setting it down releases the others of its group, and it cannot be released while no
// other one is down.
class TSRVToolButton : public TCollectionItem {
 public:
  explicit TSRVToolButton(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  UnicodeString GetDisplayName() const;

  int GetTag() const { return FTag; }
  void SetTag(int Value) { SetField(FTag, Value); }
  int GetImageIndexNormal() const { return FImageIndexNormal; }
  void SetImageIndexNormal(int Value) { SetField(FImageIndexNormal, Value); }
  int GetImageIndexMove() const { return FImageIndexMove; }
  void SetImageIndexMove(int Value) { SetField(FImageIndexMove, Value); }
  int GetImageIndexDown() const { return FImageIndexDown; }
  void SetImageIndexDown(int Value) { SetField(FImageIndexDown, Value); }
  int GetImageIndexDisable() const { return FImageIndexDisable; }
  void SetImageIndexDisable(int Value) { SetField(FImageIndexDisable, Value); }
  const UnicodeString& GetCaption() const { return FCaption; }
  void SetCaption(const UnicodeString& Value) { SetField(FCaption, Value); }
  const UnicodeString& GetHint() const { return FHint; }
  void SetHint(const UnicodeString& Value) { SetField(FHint, Value); }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value) { SetField(FEnabled, Value); }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { SetField(FVisible, Value); }
  bool GetAllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value) { SetField(FAllowAllUp, Value); }
  bool GetShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { SetField(FShowHint, Value); }
  int GetGroupIndex() const { return FGroupIndex; }
  // A negative value raises EInvalidOperation "GroupIndex must not be negative".
  void SetGroupIndex(int Value);
  bool GetDown() const { return FDown; }
  void SetDown(bool Value);

 private:
  template <typename V>
  void SetField(V& Field, const V& Value) {
    if (Field == Value) return;
    Field = Value;
    Modified();
  }
  void Modified();
  TSRVButtonCollection* Buttons() const;

  int FTag = 0;
  int FImageIndexNormal = -1, FImageIndexMove = -1, FImageIndexDown = -1, FImageIndexDisable = -1;
  UnicodeString FCaption, FHint;
  bool FEnabled = true, FVisible = true, FAllowAllUp = false, FShowHint = false;
  int FGroupIndex = 0;
  bool FDown = false;
};

class TSRVButtonCollection : public TCollection {
 public:
  TSRVButtonCollection(TCollectionItemClass ItemClass, TPersistent* Owner)
      : TCollection(ItemClass), FOwner(Owner) {}
  TPersistent* GetOwner() const override { return FOwner; }
  TSRVToolButton* GetButton(int Index) const { return static_cast<TSRVToolButton*>(GetItem(Index)); }
  // A new button (sender: the button), a changed one, a removed one (nothing raises the last).
  std::function<void(TObject*Sender)> OnAppend, OnModify, OnRemove;

 protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

 private:
  TPersistent* FOwner;  // not owned
};

class TSRVCustomToolBar;
using TSRVClickButtonEvent = std::function<void(TObject* Sender, TSRVToolButton* ToolButton)>;

// A bar of buttons beside a scroll bar; with AutoSize it fits its buttons.
class TSRVCustomToolBar : public TCustomControl {
 public:
  explicit TSRVCustomToolBar(TComponent* AOwner);

  int GetButtonWidth() const { return FButtonWidth; }
  virtual void SetButtonWidth(int Value);
  int GetButtonHeight() const { return FButtonHeight; }
  virtual void SetButtonHeight(int Value);
  bool GetAutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);
  bool GetVertical() const { return FVertical; }
  virtual void SetVertical(bool Value);
  TSRVButtonCollection* GetButtons() const { return FButtons; }
  virtual void SetButtons(TSRVButtonCollection* Value);
  // Sizes the bar to its visible buttons while AutoSize is on.
  virtual void AdjustSize();

  TSRVClickButtonEvent OnClickButton, OnEnterButton;

 protected:
  void Paint() override;
  int FButtonWidth = 16, FButtonHeight = 16;
  bool FAutoSize = false;
  bool FVertical = false;
  TSRVButtonCollection* FButtons = nullptr;  // not owned
};

// The zoom panel of the editor's bottom strip: the editor makes it while its view's
// ZoomPanelVisible is on and tells it when the zoom or the colours change.
class TSRVCustomZoomPanel : public TCustomControl {
 public:
  explicit TSRVCustomZoomPanel(TComponent* AOwner) : TCustomControl(AOwner) {}
  virtual void UpdateButtons() { Invalidate(); }
};

// Where and how a control placed on a page is drawn, written by the editor on every paint that
// draws it.
struct TSRVPageHosting {
  bool Printing = false;
  int ScreenOffX = 0, ScreenOffY = 0;  // the control's top-left corner on the screen (client of the editor)
  int CanvasOffX = 0, CanvasOffY = 0;  // its offset on the page canvas
  float ScaleX = 1, ScaleY = 1;        // screen pixels per control pixel
  int SRVWidth = 0, SRVHeight = 0;     // its size on the screen
  TRVDocRotation Rotation = rvrotNone;
};

// A control that knows it lives on a page: the editor gives it its hosting values in the order
// of the fields above and tells it when the pointer enters and leaves its picture.
class ISRVPageHosted {
 public:
  virtual ~ISRVPageHosted() = default;
  virtual void SetPageHosting(const TSRVPageHosting& Hosting) = 0;
  virtual void PointerEntered() {}
  virtual void PointerLeft() {}
};

// What the companions' library makes for the editor; a missing entry makes the plain control.
struct TSRVCompanionFactory {
  TSRVCustomScrollBar* (*CreateScrollBar)(TComponent* Owner) = nullptr;
  TSRVCustomToolBar* (*CreateToolBar)(TComponent* Owner) = nullptr;
  TSRVCustomZoomPanel* (*CreateZoomPanel)(TSViroZereEdit* Editor) = nullptr;
};
void SetSRVCompanionFactory(const TSRVCompanionFactory& Factory);
const TSRVCompanionFactory& GetSRVCompanionFactory();
TSRVCustomScrollBar* NewSRVScrollBar(TComponent* Owner);
TSRVCustomToolBar* NewSRVToolBar(TComponent* Owner);
// Null without a factory entry: the plain editor shows no zoom panel.
TSRVCustomZoomPanel* NewSRVZoomPanel(TSViroZereEdit* Editor);
