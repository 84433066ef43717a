/*
 * Fills one factory record with makers for the skinned scroll bar, button bar and zoom panel,
 * hands it to the page-layout library, then installs the panning window class.
 */
#include "ui/companions/SRVCompanionsStartUp.h"

#include "pagelayout/SRVControls.h"
#include "ui/companions/SRVIMouse.h"
#include "ui/companions/SRVSBar.h"
#include "ui/companions/SRVToolBar.h"
#include "ui/companions/SRVZoomPanel.h"

void RegisterCompanions() {
  TSRVCompanionFactory f;
  f.CreateScrollBar = [](TComponent* Owner) -> TSRVCustomScrollBar* { return new TSRVScrollBar(Owner); };
  // The editor's bars: no hint line, buttons 20 high (its settings' defaults).
  f.CreateToolBar = [](TComponent* Owner) -> TSRVCustomToolBar* {
    auto* bar = new TSRVToolBar(Owner);
    bar->SetHintHeight(0);
    bar->SetButtonHeight(20);
    return bar;
  };
  // The zoom panel is built for an editor, not for a plain owner.
  f.CreateZoomPanel = [](TSViroZereEdit* Editor) -> TSRVCustomZoomPanel* { return new TSRVZoomPanel(Editor); };
  SetSRVCompanionFactory(f);
  RegisterSRVPanning();
}
