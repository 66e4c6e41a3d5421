// What the sprite benchmarks share: the sprites' positions, frame timing and
// the median of the frame times.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

struct Position {
  int x, y;
};

// count positions of size x size sprites inside a width x height screen,
// the same sequence in every run.
inline std::vector<Position> SpritePositions(int count, int size, int width, int height) {
  std::vector<Position> out;
  unsigned seed = 12345;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = int(seed >> 8) % (width - size);
    seed = seed * 1103515245u + 12345u;
    out.push_back({x, int(seed >> 8) % (height - size)});
  }
  return out;
}

inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace bench
