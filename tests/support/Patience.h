// Waiting in tests for what another thread, another process or the window system does: on the
// condition itself, stopping as soon as it holds, with a deadline that only a fault reaches. A
// loaded two-core machine running the sanitizer build may take many times as long as a quiet one
// (a process start alone can take seconds), so a wait never bets on how soon something happens.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace patience {

// The deadline of such a wait, in seconds.
inline constexpr int Seconds = 60;

// Calls Round (serving events, say) until Done holds (true) or Limit seconds have passed (false);
// without a Round it sleeps a millisecond between looks.
inline bool Until(const std::function<bool()>& Done, const std::function<void()>& Round = {}, int Limit = Seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Limit);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (Round)
      Round();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace patience
