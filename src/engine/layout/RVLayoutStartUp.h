// The layout library's start-up: installs the bitmap maker, then the GIF maker in front of it. The
// program's main calls it once, after RegisterBuiltInItemTypes; calling it again does nothing.
#pragma once

void RegisterAnimators();
