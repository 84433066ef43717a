#include "pagelayout/SRVStartUp.h"

void RegisterPageLayout() {
  // Each unit that installs something adds one call here.
}
