// Controls that live on the page-layout editor's pages. The editor draws such a control as a
// picture at its place on a zoomed (possibly rotated) page; the control learns where it is drawn
// and at which scale, sends its repaint requests to the editor instead of painting its window,
// and takes the mouse messages that the editor or a container forwards to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "pagelayout/SRVControls.h"
#include "platform/ui/Controls.h"

class TSRVSkinManager;

// Private messages of hosted controls.
constexpr Cardinal SRVM_REDRAW = 0x0BC1;      // redraw request to the editor (LParam: the control)
constexpr Cardinal SRVM_SCALE = 0x0BCE;       // scale x 10000 from the editor (WParam: x, LParam: y)
constexpr Cardinal SRVM_CANVASOFFS = 0x0BCF;  // canvas offset from the editor
constexpr Cardinal SRVM_MOUSELEAVE = 0x0BD0;  // the pointer left the control
constexpr Cardinal SRVM_MOUSEENTER = 0x0BD1;  // the pointer entered the control

// Whether a point lies in a rectangle (left and top edges inside, right and bottom outside).
inline bool SRVPtInRect(const TRect& R, int X, int Y) {
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}
// The intersection of two rectangles (empty, at A's corner, when they do not meet).
inline TRect SRVIntersect(const TRect& A, const TRect& B) {
  TRect r(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom));
  return r.IsEmpty() ? TRect() : r;
}

// Sets a flag for a scope and gives it back its old value on the way out, thrown or not: the
// guard of handlers that must not run again while they run (a timer tick, a resize).
struct TSRVBusyScope {
  bool& Flag;
  bool Old;
  explicit TSRVBusyScope(bool& F) : Flag(F), Old(F) { Flag = true; }
  ~TSRVBusyScope() { Flag = Old; }
  TSRVBusyScope(const TSRVBusyScope&) = delete;
  TSRVBusyScope& operator=(const TSRVBusyScope&) = delete;
};

// Window timers of the skinned controls. A timer that cannot be set (no window, or the window
// system refuses) raises EOutOfResources "Out of resource for installing timer". A quiet timer's
// ticks change nothing the commands show: they set off no idle update of the commands.
void SRVStartTimer(TWinControl* Control, std::uintptr_t Id, unsigned Period, bool Quiet = false);
void SRVStopTimer(TWinControl* Control, std::uintptr_t Id);
// Tests replace how a timer is set (nil: the window system's SetTimer).
extern std::function<std::uintptr_t(HWND, std::uintptr_t, UINT)> SRVSetTimerHook;

class TSRVWinControl : public TCustomControl, public ISRVPageHosted {
 public:
  explicit TSRVWinControl(TComponent* AOwner);

  bool GetMouseIn() const { return FMouseIn; }
  bool GetDrawOnPrint() const { return FDrawOnPrint; }
  void SetDrawOnPrint(bool Value) { FDrawOnPrint = Value; }
  std::function<void(TObject*)> OnMouseEnter, OnMouseLeave;

  // Page hosting, written by the editor on every paint; each setter stores the value (no
  // repaint) and passes it on to the children that are hosted controls too: offsets moved by the
  // child's place (the screen offset by the place times the scale, rounded half to even).
  void SetPrinting(bool Value);
  void SetParentSRV(bool Value);
  void SetScreenOffX(int Value);
  void SetScreenOffY(int Value);
  void SetCanvasOffX(int Value);
  void SetCanvasOffY(int Value);
  void SetScaleX(float Value);
  void SetScaleY(float Value);
  void SetSRVWidth(int Value);
  void SetSRVHeight(int Value);
  virtual void SetRotation(TRVDocRotation Value);
  bool GetPrinting() const { return FPrinting; }
  bool GetParentSRV() const { return FParentSRV; }
  int GetScreenOffX() const { return FScreenOffX; }
  int GetScreenOffY() const { return FScreenOffY; }
  int GetCanvasOffX() const { return FCanvasOffX; }
  int GetCanvasOffY() const { return FCanvasOffY; }
  float GetScaleX() const { return FScaleX; }
  float GetScaleY() const { return FScaleY; }
  int GetSRVWidth() const { return FSRVWidth; }
  int GetSRVHeight() const { return FSRVHeight; }
  TRVDocRotation GetRotation() const { return FRotation; }
  // All of them in the editor's order.
  void SetPageHosting(const TSRVPageHosting& Hosting) override;
  void PointerEntered() override;
  void PointerLeft() override;
  bool DrawsOnPrint() const override { return FDrawOnPrint; }

  TSRVSkinManager* GetSkinManager() const { return FSkinManager; }
  void SetSkinManager(TSRVSkinManager* Value) { FSkinManager = Value; }
  int SkinSchemeIndex = 0, ScrollBarSkinSchemeIndex = 0, ItemSkinSchemeIndex = 0, EditSkinSchemeIndex = 0,
      ButtonSkinSchemeIndex = 0;

  // Border colours (a change repaints) and widths per state (0..3: 4 and more store 3, negative 0).
  TColor GetEnabledBorderColor() const { return FBorderColor[0]; }
  void SetEnabledBorderColor(TColor Value) { SetBorderColor(0, Value); }
  TColor GetDisabledBorderColor() const { return FBorderColor[1]; }
  void SetDisabledBorderColor(TColor Value) { SetBorderColor(1, Value); }
  TColor GetMouseInBorderColor() const { return FBorderColor[2]; }
  void SetMouseInBorderColor(TColor Value) { SetBorderColor(2, Value); }
  TColor GetFocusedBorderColor() const { return FBorderColor[3]; }
  void SetFocusedBorderColor(TColor Value) { SetBorderColor(3, Value); }
  int GetEnabledBorderWidth() const { return FBorderWidth[0]; }
  void SetEnabledBorderWidth(int Value) { SetBorderWidth(0, Value); }
  int GetDisabledBorderWidth() const { return FBorderWidth[1]; }
  void SetDisabledBorderWidth(int Value) { SetBorderWidth(1, Value); }
  int GetMouseInBorderWidth() const { return FBorderWidth[2]; }
  void SetMouseInBorderWidth(int Value) { SetBorderWidth(2, Value); }
  int GetFocusedBorderWidth() const { return FBorderWidth[3]; }
  void SetFocusedBorderWidth(int Value) { SetBorderWidth(3, Value); }

  virtual bool GetReadOnly() const { return true; }
  virtual void SetReadOnly(bool) {}
  // (-1, -1), -1 and false when the control itself has the focus or no hosted child has it;
  // otherwise the first focused hosted child answers.
  virtual TPoint GetCaretPos() const;
  virtual int GetCaretHeight() const;
  virtual bool GetSelected() const;

  // A hosted control asks the editor to redraw it; any other repaints its window.
  void Invalidate() override;
  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;

 protected:
  void MouseEnterSteps();
  void MouseLeaveSteps();

 private:
  void SetBorderColor(int Index, TColor Value);
  void SetBorderWidth(int Index, int Value);
  template <typename F>
  void ForHostedChildren(F f);
  TSRVWinControl* FocusedHostedChild() const;

  bool BusyCall = false;
  TControl* ctrlMove = nullptr;
  bool FMouseIn = false;
  bool FDrawOnPrint = true;
  int FCanvasOffX = 0, FCanvasOffY = 0, FScreenOffX = 0, FScreenOffY = 0;
  float FScaleX = 1, FScaleY = 1;
  int FSRVWidth = 0, FSRVHeight = 0;
  bool FParentSRV = false, FPrinting = false;
  TRVDocRotation FRotation = rvrotNone;
  TSRVSkinManager* FSkinManager = nullptr;
  TColor FBorderColor[4] = {static_cast<TColor>(0xBF9F7F), static_cast<TColor>(0xB8D8D7), static_cast<TColor>(0x0000FF),
                            static_cast<TColor>(0xFF0000)};
  int FBorderWidth[4] = {1, 1, 1, 1};
};

// A hosted control whose picture is rendered into a display rectangle (a video surface, say).
// The editor lists it on every paint of its window that draws it (PrepareRender): the part of
// the window it covers becomes PrepareDisplayRect, the matching part of its surface SourceRect.
class TSRVRenderControl : public TSRVWinControl, public ISRVRenderHosted {
 public:
  explicit TSRVRenderControl(TComponent* AOwner);
  bool GetRenderVisible() const override { return false; }
  virtual void SetRenderVisible(bool) {}
  TWinControl* GetDisplay() const { return FDisplay; }
  virtual void SetDisplay(TWinControl* Value) { FDisplay = Value; }
  TRect GetDisplayRect() const { return FDisplayRect; }
  virtual void SetDisplayRect(const TRect& Value) { FDisplayRect = Value; }
  TRect GetSourceRect() const { return FSourceRect; }
  virtual void SetSourceRect(const TRect& Value) { FSourceRect = Value; }
  TRect GetDestinationRect() const { return FDestinationRect; }
  virtual void SetDestinationRect(const TRect& Value) { FDestinationRect = Value; }
  TRect GetRotationSourceRect() const { return FRotationSourceRect; }
  // The screen rectangle the editor computed in its last paint.
  TRect PrepareDisplayRect;
  virtual void PrepareDisplay() { SetDisplayRect(PrepareDisplayRect); }
  bool IsShowVideo() const override { return false; }
  std::unique_ptr<TBitmap> GetBitmap() override { return nullptr; }
  // Shown: PrepareDisplayRect and SourceRect take the editor's rectangles, the display moves
  // when its rectangle changed, and rendering is switched on when it was off; not shown:
  // rendering is switched off.
  void PrepareRender(bool Shown, const TRect& Visible, const TRect& Source) override;

 private:
  TWinControl* FDisplay = nullptr;
  TRect FDisplayRect, FSourceRect, FDestinationRect, FRotationSourceRect;
};

// Posts the redraw request to the page-layout editor that hosts the control (or to its parent's
// window); nothing without a parent.
void NotifySRVControlChanged(TControl* Control);
bool IsSRVControl(const TControl* Control);
bool CanPrintSRVControlDirectly(const TControl* Control);
// Makes the control's ancestor placed in a document the editor's current control.
void SetSRVCurrentControl(TControl* Control);
// The page-layout editor that shows Control's document, or nil.
TSViroZereEdit* SRVHostEditor(TControl* Control);
