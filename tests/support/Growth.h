// How the cost of some work grows with its size, told within one run: the same work at two sizes,
// each timed as the best of a few runs (the one least disturbed by whatever else the machine
// does), and the larger's time over the smaller's. A busy machine slows both alike, so the ratio
// tells linear work (a ratio near the sizes' ratio) from quadratic (its square) where a bound on
// the time itself would only tell how busy the machine was.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

namespace growth {

// The shortest of Runs timings of Work, in seconds.
inline double BestSeconds(const std::function<void()>& Work, int Runs) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < Runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    Work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The time of Work(Large) over the time of Work(Small), each the best of Runs; the work runs
// once at the smaller size first, so that what is made once (caches, fonts) counts in neither.
inline double Ratio(const std::function<void(int)>& Work, int Small, int Large, int Runs = 3) {
  Work(Small);
  const double small = BestSeconds([&] { Work(Small); }, Runs);
  const double large = BestSeconds([&] { Work(Large); }, Runs);
  return large / std::max(small, 1e-6);
}

}  // namespace growth
