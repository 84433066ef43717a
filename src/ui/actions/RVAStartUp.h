// Start-up and shutdown of the actions library: RegisterActions() registers the interface
// languages (the catalogue's own registration), sets the library's hooks and makes the fallback
// control panel; ShutdownActions() frees that panel. Both are idempotent.
#pragma once

void RegisterActions();
void ShutdownActions();
