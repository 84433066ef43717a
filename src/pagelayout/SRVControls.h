// The page-layout editor's companion controls, as far as the editor itself uses them: its scroll
// bars and the button bars beside them with their buttons. They paint plainly; skins are not
// drawn here (a skin manager is only remembered).
#pragma once

#include <functional>

#include "platform/base/Persistent.h"
#include "platform/ui/Controls.h"

class TSRVSkinManager;  // skins: not built here

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

class TSRVScrollBar : public TCustomControl {
 public:
  explicit TSRVScrollBar(TComponent* AOwner);

  TScrollBarKind GetKind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  int GetMin() const { return FMin; }
  void SetMin(int Value);
  int GetMax() const { return FMax; }
  void SetMax(int Value);
  // Limited to Min .. Max; repaints when it changes.
  int GetPageSize() const { return FPageSize; }
  void SetPageSize(int Value);
  // Read: the stored position within Min .. Max - PageSize + 1 (corrected when outside).
  // Write: raises OnScroll with scTrack while the bar is enabled and visible, then stores the
  // (possibly changed) position within the same limits and repaints.
  int GetPosition();
  void SetPosition(int Value);
  int GetSmallChange() const { return FSmallChange; }
  void SetSmallChange(int Value) { FSmallChange = Value; }
  int GetLargeChange() const { return FLargeChange; }
  void SetLargeChange(int Value) { FLargeChange = Value; }
  TSRVSkinManager* GetSkinManager() const { return FSkinManager; }
  void SetSkinManager(TSRVSkinManager* Value);
  int GetSkinSchemeIndex() const { return FSkinSchemeIndex; }
  void SetSkinSchemeIndex(int Value);

  std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)> OnScroll;
  // The thumb in client coordinates.
  TRect ThumbRect() const;

 protected:
  void Paint() override;
  // The left button pages beside the thumb (by the page size, else LargeChange) and drags the
  // thumb itself.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  int Clamp(int Value) const;
  bool FDragging = false;
  int FDragOffset = 0;

  TScrollBarKind FKind = sbHorizontal;
  int FMin = 0, FMax = 100, FPageSize = 0, FPosition = 0;
  int FSmallChange = 1, FLargeChange = 1;
  TSRVSkinManager* FSkinManager = nullptr;
  int FSkinSchemeIndex = 0;
};

class TSRVToolButton : public TCollectionItem {
 public:
  explicit TSRVToolButton(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  UnicodeString Hint;
  int ImageIndex = -1;
  bool Enabled = true;
  bool Visible = true;
};

class TSRVButtonCollection : public TCollection {
 public:
  TSRVButtonCollection(TCollectionItemClass ItemClass, TPersistent* Owner)
      : TCollection(ItemClass), FOwner(Owner) {}
  TPersistent* GetOwner() const override { return FOwner; }
  TSRVToolButton* GetButton(int Index) const { return static_cast<TSRVToolButton*>(GetItem(Index)); }

 private:
  TPersistent* FOwner;  // not owned
};

class TSRVToolBar;
using TSRVClickButtonEvent = std::function<void(TObject* Sender, TSRVToolButton* ToolButton)>;

// A bar of buttons beside a scroll bar; with AutoSize it fits its buttons.
class TSRVToolBar : public TCustomControl {
 public:
  explicit TSRVToolBar(TComponent* AOwner);

  int GetButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int Value);
  int GetButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(int Value);
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool GetVertical() const { return FVertical; }
  void SetVertical(bool Value);
  TSRVButtonCollection* GetButtons() const { return FButtons; }
  void SetButtons(TSRVButtonCollection* Value);
  // Sizes the bar to its visible buttons while AutoSize is on.
  void AdjustSize();

  TSRVClickButtonEvent OnClickButton, OnEnterButton;

 protected:
  void Paint() override;

 private:
  int FButtonWidth = 16, FButtonHeight = 16;
  bool FAutoSize = false;
  bool FVertical = false;
  TSRVButtonCollection* FButtons = nullptr;  // not owned
};
