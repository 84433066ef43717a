#include "pagelayout/SRVStartUp.h"

#include "engine/foundation/RVFuncs.h"

void RegisterPageLayout() {
  // Each unit that installs something adds one call here.
  // Every document is formatted at 96 pixels per inch, whatever the screen's resolution.
  ScreenPixelsPerInchOverride = 96;
}
