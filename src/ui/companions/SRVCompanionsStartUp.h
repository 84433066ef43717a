// The companions' start-up: every main calls RegisterCompanions() after RegisterActions(). It
// makes the page-layout editor wear the skinned scroll bars, button bars and zoom panel, and
// makes the page-layout editor's wheel-button panning scroll through its own bars.
#pragma once

void RegisterCompanions();
