// The document library's start-up: fills the registry with the kinds this library builds. The
// program's main calls it once, after RegisterStyles; calling it again does nothing.
#pragma once

void RegisterBuiltInItemTypes();
