// How the cost of some work grows with its size, told within one run: the same work at two sizes,
// each timed as the best of a few runs (the one least disturbed by whatever else the machine
// does), and the larger's time over the smaller's. A busy machine slows both alike, so the ratio
// tells linear work (a ratio near the sizes' ratio) from quadratic (its square) where a bound on
// the time itself would only tell how busy the machine was.
#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <limits>

namespace growth {

// What a timing counts: the wall clock, or the CPU time of the whole process, which does not
// grow while the process waits for a core on a busy machine (for work done in the process
// alone; work that waits on another process or a timer is timed by the wall).
enum class Measure { Wall, Cpu };

inline double Seconds(Measure What) {
  if (What == Measure::Cpu) {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The shortest of Runs timings of Work, in seconds.
inline double BestSeconds(const std::function<void()>& Work, int Runs, Measure What = Measure::Wall) {
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < Runs; ++i) {
    const double start = Seconds(What);
    Work();
    best = std::min(best, Seconds(What) - start);
  }
  return best;
}

// The time of Work(Large) over the time of Work(Small), each the best of Runs; the work runs
// once at the smaller size first, so that what is made once (caches, fonts) counts in neither.
inline double Ratio(const std::function<void(int)>& Work, int Small, int Large, int Runs = 3,
                    Measure What = Measure::Wall) {
  Work(Small);
  const double small = BestSeconds([&] { Work(Small); }, Runs, What);
  const double large = BestSeconds([&] { Work(Large); }, Runs, What);
  return large / std::max(small, 1e-6);
}

}  // namespace growth
