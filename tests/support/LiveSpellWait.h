#pragma once
// Waiting for a viewer's live-spelling worker in tests.
#include "engine/viewer/RVViroZere.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "platform/base/Threads.h"
#include "support/Patience.h"

// Serves the live-spelling worker's calls to the main thread until it has parked after its pass;
// false if it has not within the given seconds.
inline bool LiveSpellingParked(TCustomViroZere* Viewer, int Seconds = patience::Seconds) {
  CheckSynchronize(5);
  return patience::Until(
      [Viewer] {
        TRVWordEnumThread* t = Viewer->GetRootWordEnumThread();
        return t && t->GetSuspended() && t->GetWorkingStatus() == 0 && PendingSynchronizeCount() == 0;
      },
      [] { CheckSynchronize(5); }, Seconds);
}
