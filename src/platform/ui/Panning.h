// Wheel-button panning: while the user holds the middle button pressed (or after a click of it)
// and moves the pointer, the control scrolls by the pointer's offset from where the panning began,
// until a button is pressed or released again or Escape is typed. A middle press on a control whose
// style has csPannable starts it with the installed panning-window class.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Controls.h"

enum TPanOption { poVertical, poHorizontal };
using TPanOptions = TSet<TPanOption, 8>;

class TPanningWindow : public TObject {
 public:
  explicit TPanningWindow(TWinControl* Control);
  ~TPanningWindow() override;
  TPanningWindow(const TPanningWindow&) = delete;
  TPanningWindow& operator=(const TPanningWindow&) = delete;

  TWinControl* GetPanControl() const { return FControl; }
  // Starts at a screen point; false when the control allows no direction.
  bool StartPanning(TPoint ScreenOrigin);
  void StopPanning();
  bool IsPanning() const { return FPanning; }
  TPoint GetOrigin() const { return FOrigin; }
  // One step of the panning now: the pointer's offset from the origin goes to Pan (the panning's
  // own timer calls it every 20 milliseconds; tests call it after moving the pointer).
  void PanTick();

  // The directions allowed: those of the control's window scroll bars.
  virtual TPanOptions GetPanOptions();
  // Scrolls by the pointer's offset (DX, DY): |d| div the drag threshold line steps (WM_HSCROLL,
  // WM_VSCROLL) per allowed direction.
  virtual void Pan(int DX, int DY);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
  TWinControl* FControl;
  TPoint FOrigin;
  bool FPanning = false;
};

using TPanningWindowClass = std::function<std::unique_ptr<TPanningWindow>(TWinControl* Control)>;
// The class every control that starts panning gets (nil: the base class).
void SetPanningWindowClass(TPanningWindowClass Class);
// Starts panning Control at a screen point (what a middle press on a pannable control does);
// false when it cannot pan. The panning object lives until the panning ends.
bool StartControlPanning(TWinControl* Control, TPoint ScreenPoint);
// The panning that runs now, or nil.
TPanningWindow* ActivePanning();
