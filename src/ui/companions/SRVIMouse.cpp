/*
 * Lets wheel-button panning drive the editor's own scroll bars: GetPanOptions names the directions
 * whose bar exists and has a range, and Pan moves only those. Other controls keep the base
 * behaviour.
 */
#include "ui/companions/SRVIMouse.h"

#include <algorithm>

#include "pagelayout/SclRView.h"

TPanOptions TSRVPanningWindow::GetPanOptions() {
  auto* e = dynamic_cast<TSViroZereEdit*>(GetPanControl());
  if (!e) return TPanningWindow::GetPanOptions();
  TPanOptions o;
  if (e->ScrollBarV && e->ScrollBarV->GetMax() > 0) o.Include(poVertical);
  if (e->ScrollBarH && e->ScrollBarH->GetMax() > 0) o.Include(poHorizontal);
  return o;
}

void TSRVPanningWindow::Pan(int DX, int DY) {
  TPanningWindow::Pan(DX, DY);
  auto* e = dynamic_cast<TSViroZereEdit*>(GetPanControl());
  if (!e) return;
  const TPanOptions o = GetPanOptions();
  const int threshold = std::max(GetSystemMetrics(SM_CXDRAG), 1);
  // GetPanOptions has made sure the bar exists. With a threshold of 4, DX 10 moves it by 2 and DX
  // -3 by 0.
  if (o.Contains(poHorizontal) && DX != 0) e->ScrollBarH->SetPosition(e->ScrollBarH->GetPosition() + DX / threshold);
  if (o.Contains(poVertical) && DY != 0) e->ScrollBarV->SetPosition(e->ScrollBarV->GetPosition() + DY / threshold);
}

void RegisterSRVPanning() {
  SetPanningWindowClass([](TWinControl* Control) -> std::unique_ptr<TPanningWindow> {
    return std::make_unique<TSRVPanningWindow>(Control);
  });
}
