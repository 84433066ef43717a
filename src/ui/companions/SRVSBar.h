// The skinned scroll bar: a scroll bar that draws itself with the pictures of a skin manager's
// scheme, or, without a current skin, with the classic frame controls. The page-layout editor
// uses two of them (skin scheme 0 of each kind); a bar placed on a page asks the editor to redraw
// it instead of painting its window. A press on an arrow or on the track steps at once and
// repeats (first after 15 periods, then every period); keys repeat likewise; the focus blinks.
#pragma once

#include <functional>

#include "ui/companions/SRVControl.h"
#include "ui/companions/SRVSkinManager.h"

class TSRVScrollBar;
using TSRVDrawScrollBarEvent = std::function<void(TSRVScrollBar* Sender, TCanvas* Canvas, const TRect& ARect,
                                                  const TRect& PaintRect, TSRVDrawStates State, bool& DoDefault)>;
using TSRVDrawScrollBarAreaEvent =
    std::function<void(TSRVScrollBar* Sender, TCanvas* Canvas, const TRect& ARect, const TRect& PaintRect,
                       bool isFirstArea, TSRVDrawStates State, bool& DoDefault)>;

class TSRVScrollBar : public TSRVCustomScrollBar, public TSRVSkinClient, public ISRVPageHosted {
 public:
  explicit TSRVScrollBar(TComponent* AOwner);
  ~TSRVScrollBar() override;

  // Timers of the window.
  static constexpr std::uintptr_t FocusTimer = 1, MouseTimer = 2, KeyTimer = 3;

  void SetPosition(int Value) override;
  void SetPageSize(int Value) override;
  void SetSkinManager(TSRVSkinManager* Value) override;
  void SetSkinSchemeIndex(int Value) override;

  int GetScrollingDelay() const { return FScrollingDelay; }
  void SetScrollingDelay(int Value) { FScrollingDelay = Value; }
  int GetFocusBlinkDelay() const { return FFocusBlinkDelay; }
  void SetFocusBlinkDelay(int Value) { FFocusBlinkDelay = Value; }
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool Value);
  bool GetUseXPThemes() const { return FUseXPThemes; }
  // Stored; the platform has no visual themes, so the bar draws classic frame controls.
  void SetUseXPThemes(bool Value) { FUseXPThemes = Value; }
  bool GetStandardDrawing() const { return FStandardDrawing; }
  void SetStandardDrawing(bool Value) { FStandardDrawing = Value; }
  int GetDecButtonWidth() const { return FDecButtonWidth; }
  void SetDecButtonWidth(int Value);
  int GetIncButtonWidth() const { return FIncButtonWidth; }
  void SetIncButtonWidth(int Value);

  // Standard: not hosted, no skin manager and a custom style active. The platform has no custom
  // styles, so a bar is always drawn by itself.
  bool IsStandardScrollBar() const { return false; }

  // Geometry (lengths along the bar).
  int DecButtonLength() const;
  int IncButtonLength() const;
  int ThumbLength() const;
  int GetThumbOffs() const { return ThumbOffs; }
  TRect DecButtonRect() const;
  TRect IncButtonRect() const;
  TRect ThumbRect() const override;
  TRect TrackBeforeRect() const;
  TRect TrackAfterRect() const;
  // The position that corresponds to a point of the bar.
  int GetPosAtCursor(int X, int Y) const;

  // Paints the bar into DC at (X, Y); a hosted bar without a DC asks its editor to redraw it.
  void DoPaintTo(HDC DC, int X, int Y);

  // States, for the drawing events and tests.
  bool GetInMouse() const { return FInMouse; }
  bool GetIsMouseDown() const { return FIsMouseDown; }
  bool GetIsFocus() const { return IsFocus; }
  int GetFocusFrame() const { return FocusFrame; }
  bool IsHotButtonLeft = false, IsHotButtonRight = false, IsHotButtonThumb = false, IsHotAreaLeft = false,
       IsHotAreaRight = false;
  bool IsDownButtonLeft = false, IsDownButtonRight = false, IsDownButtonThumb = false, IsDownAreaLeft = false,
       IsDownAreaRight = false;

  TSRVDrawScrollBarEvent OnDrawBorder, OnDrawDecButton, OnDrawIncButton, OnDrawThumbTab;
  TSRVDrawScrollBarAreaEvent OnDrawArea;

  // Page hosting.
  void SetPageHosting(const TSRVPageHosting& Hosting) override;
  int ScreenOffX = 0, ScreenOffY = 0, CanvasOffX = 0, CanvasOffY = 0;
  float ScaleX = 1, ScaleY = 1;
  int SRVWidth = 0, SRVHeight = 0;
  bool ParentSRV = false, Printing = false;
  TRVDocRotation Rotation = rvrotNone;

  void Invalidate() override;
  void Dispatch(TMessage& Message) override;
  void SkinChanged() override { Invalidate(); }
  void SkinManagerGone(TSRVSkinManager* Manager) override;

 protected:
  void Change() override;
  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;

 private:
  bool Horizontal() const { return GetKind() == sbHorizontal; }
  int Length() const { return Horizontal() ? GetWidth() : GetHeight(); }
  int ButtonLength(int Setting) const;
  TRect AlongRect(int From, int To) const;
  void HitTest(int X, int Y, bool& Dec, bool& Inc, bool& Thumb, bool& Before, bool& After) const;
  void Step();
  void KeyStep();
  void TimerTick(std::uintptr_t Id);
  void DrawSkinned(TCanvas* C, const TRect& Client);
  void DrawClassic(TCanvas* C, const TRect& Client);
  void MapHostedPoint(int& X, int& Y) const;

  bool FStandardDrawing = false;
  bool FInMouse = false, FIsMouseDown = false, FIsKeyDown = false;
  bool IsFocus = false, IsBusy = false, CanUpdate = true;
  int MouseOffs = 0, PosAtCursor = 0, ThumbOffs = 0;
  WORD kdCharCode = 0;
  int FocusFrame = 0;
  int FScrollingDelay = 40, FFocusBlinkDelay = 500;
  bool FFlat = false, FUseXPThemes = true;
  int FDecButtonWidth = 0, FIncButtonWidth = 0;
  bool FFirstTimeScroll = false;
};
