// Start-up and shutdown of the actions library: RegisterActions() registers the interface
// languages (the catalogue's own registration), sets the library's hooks (the page-layout editor's
// among them) and makes the fallback control panel; every main calls it after
// RegisterPageLayout(). ShutdownActions() frees that panel. Both are idempotent.
#pragma once

void RegisterActions();
void ShutdownActions();
