// The best of several timed runs, for ratios measured side by side.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace bench {

inline double BestTime(const std::function<void()>& work, int runs) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace bench
