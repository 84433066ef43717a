// The graphics library's start-up: registers every picture class of the platform (by name, for
// streams, and by file extension). The program's main calls it once, before the engine's
// registrations; calling it again does nothing.
#pragma once

void RegisterPictureClasses();
