// The small arithmetic of map positions shared by the map's modules: 64-bit
// results brought back into int32, non-negative wrapping, and the keypad
// directions (2 down, 4 left, 6 right, 8 up, 1, 3, 7, 9 the diagonals).
#pragma once

#include <algorithm>
#include <cstdint>

inline int32_t ClampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// a modulo m made non-negative; a itself when m is below 1.
inline int64_t WrapIndex(int64_t a, int64_t m) { return m < 1 ? a : ((a % m) + m) % m; }

// The horizontal and vertical part of a keypad direction: -1, 0 or 1.
inline int DirectionDx(int32_t dir) {
  return dir == 3 || dir == 6 || dir == 9 ? 1 : dir == 1 || dir == 4 || dir == 7 ? -1 : 0;
}
inline int DirectionDy(int32_t dir) {
  return dir == 1 || dir == 2 || dir == 3 ? 1 : dir == 7 || dir == 8 || dir == 9 ? -1 : 0;
}

// The keypad direction of the parts dx and dy (-1, 0 or 1 each; 5 for none).
inline int32_t KeypadDirection(int dx, int dy) {
  static constexpr int32_t kPad[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
  return kPad[dy + 1][dx + 1];
}
