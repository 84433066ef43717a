#pragma once
// Waiting for a viewer's live-spelling worker in tests.
#include <chrono>

#include "engine/viewer/RVViroZere.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "platform/base/Threads.h"

// Serves the live-spelling worker's calls to the main thread until it has parked after its pass;
// false if it has not within the given seconds.
inline bool LiveSpellingParked(TCustomViroZere* Viewer, int Seconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  while (std::chrono::steady_clock::now() < end) {
    CheckSynchronize(5);
    TRVWordEnumThread* t = Viewer->GetRootWordEnumThread();
    if (t && t->GetSuspended() && t->GetWorkingStatus() == 0 && PendingSynchronizeCount() == 0) return true;
  }
  return false;
}
