// The style library's start-up: installs the foundation's query of the shown soft hyphens. The
// program's main calls it once, after RegisterFoundation (RVStartUp.h); calling it again does
// nothing.
#pragma once

void RegisterStyles();
