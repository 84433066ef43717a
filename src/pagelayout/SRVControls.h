// The page-layout editor's companion controls as the editor sees them: its scroll bars, the button
// bars beside them with their buttons, its zoom panel, and the controls that live on its pages.
// The editor holds them through these bases; the companions' library (ui_companions) installs
// the skinned controls it really makes (SetSRVCompanionFactory at start-up). Without it the
// editor makes the plain bars of this header, which paint plainly and keep the scroll model.
#pragma once

#include <functional>
#include <memory>

#include "engine/foundation/RVFuncs.h"
#include "platform/base/Persistent.h"
#include "platform/graphics/ImageList.h"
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

enum TSRVAlignText { srvatTop, srvatBottom };
enum TSRVAlignButton { srvabLeft, srvabRight, srvabCenter };

// A bar of buttons beside a scroll bar; with AutoSize it fits its buttons. The bar keeps its
// look (frame, colours, spacing, the hint line) here, so that the editor's published settings
// (TSRVCustomPropertyTB) can reach it; the plain bar paints none of it.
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

  // The look. Lengths are at 96 pixels per inch; Indent is not scaled. Spacer, ButtonCol (like
  // the button sizes) size the bar again when they change; HintHeight, BorderWidth, PenFrame and
  // AlignText size it again under AutoSize and repaint it otherwise; the rest repaint it.
  int GetSpacer() const { return FSpacer; }
  void SetSpacer(int Value);
  int GetButtonCol() const { return FButtonCol; }
  void SetButtonCol(int Value);
  int GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  int GetHintHeight() const { return FHintHeight; }
  void SetHintHeight(int Value);
  const TPen& GetPenFrame() const { return FPenFrame; }
  void SetPenFrame(const TPen& Value);
  TColor GetPenFrameColor() const { return FPenFrame.GetColor(); }
  void SetPenFrameColor(TColor Value);
  TSRVAlignText GetAlignText() const { return FAlignText; }
  void SetAlignText(TSRVAlignText Value);
  TSRVAlignButton GetAlignButton() const { return FAlignButton; }
  void SetAlignButton(TSRVAlignButton Value) { SetLookField(FAlignButton, Value); }
  int GetIndent() const { return FIndent; }
  void SetIndent(int Value) { SetLookField(FIndent, Value); }
  const TFont& GetHintFont() const { return FHintFont; }
  TFont& HintFont() { return FHintFont; }
  void SetHintFont(const TFont& Value);
  const UnicodeString& GetHintCancel() const { return FHintCancel; }
  void SetHintCancel(const UnicodeString& Value);
  TColor GetBarColor() const { return FColor; }
  void SetBarColor(TColor Value) { SetLookField(FColor, Value); }
  TColor GetColorSelect() const { return FColorSelect; }
  void SetColorSelect(TColor Value) { SetLookField(FColorSelect, Value); }
  TColor GetColorDown() const { return FColorDown; }
  void SetColorDown(TColor Value) { SetLookField(FColorDown, Value); }
  TColor GetColorDisable() const { return FColorDisable; }
  void SetColorDisable(TColor Value) { SetLookField(FColorDisable, Value); }
  TCustomImageList* GetImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value) { SetLookField(FImageList, Value); }

  TSRVClickButtonEvent OnClickButton, OnEnterButton;

 protected:
  void Paint() override;
  // Sizes the bar again under AutoSize, else repaints it.
  void Refresh();
  template <typename V>
  void SetLookField(V& Field, const V& Value) {
    if (Field == Value) return;
    Field = Value;
    Invalidate();
  }
  int FButtonWidth = 16, FButtonHeight = 16;
  bool FAutoSize = false;
  bool FVertical = false;
  TSRVButtonCollection* FButtons = nullptr;  // not owned

  TPen FPenFrame;
  int FBorderWidth = 1;
  TSRVAlignButton FAlignButton = srvabCenter;
  TSRVAlignText FAlignText = srvatBottom;
  int FIndent = 0, FHintHeight = 20;
  TFont FHintFont;
  UnicodeString FHintCancel = u"Cancel";
  int FSpacer = 0;
  TColor FColor = clWindow, FColorSelect = 0xE2B598, FColorDown = 0xEED2C1, FColorDisable = 0xC0C0C0;
  int FButtonCol = -1;
  TCustomImageList* FImageList = nullptr;  // not owned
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
  // Whether the control is drawn when its page is printed.
  virtual bool DrawsOnPrint() const { return true; }
};

// A hosted control whose picture is rendered (a video surface, say). On every paint of the
// window the editor lists the ones it draws and tells each what the window shows of it; then it
// draws the pictures of those that do not show themselves.
class ISRVRenderHosted {
 public:
  virtual ~ISRVRenderHosted() = default;
  // Shown: Visible is the part of the editor's client area the control covers (client
  // coordinates), Source the matching part of the control's own surface (its pixels); the
  // control moves its display there when it moved and switches rendering on. Not shown (scrolled
  // out of the window): it switches rendering off.
  virtual void PrepareRender(bool Shown, const TRect& Visible, const TRect& Source) = 0;
  virtual bool GetRenderVisible() const = 0;
  // Whether the control shows its picture itself (the editor then draws none).
  virtual bool IsShowVideo() const = 0;
  // The current picture of the whole control, the caller's to keep; nil when there is none.
  virtual std::unique_ptr<TBitmap> GetBitmap() = 0;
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
