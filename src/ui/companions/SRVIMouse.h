// Wheel-button panning of the page-layout editor: the editor scrolls with its own skinned bars,
// so the panning moves their positions by the pointer's offset (in drag-threshold steps) in the
// directions whose bar can scroll.
#pragma once

#include "platform/ui/Panning.h"

class TSRVPanningWindow : public TPanningWindow {
 public:
  explicit TSRVPanningWindow(TWinControl* Control) : TPanningWindow(Control) {}
  TPanOptions GetPanOptions() override;
  void Pan(int DX, int DY) override;
};

// Makes TSRVPanningWindow the class every control that starts panning gets (start-up).
void RegisterSRVPanning();
