// The integer arithmetic of the variable operation, shared by the command's
// user form and its compiled codes so that both give the same results:
// sums, differences and products are computed in 64 bits and clamped to
// plus or minus 2000000000; division and remainder by 0 count as by 1; the
// angle is (3600 + trunc(atan2(y, x) x 1800 / pi)) mod 3600.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/Random.h"

inline constexpr int64_t VARIABLE_CLAMP = 2000000000;

inline int32_t ClampVariable(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, -VARIABLE_CLAMP, VARIABLE_CLAMP));
}

inline int32_t DivideOrSame(int64_t a, int64_t b) { return ClampVariable(b == 0 ? a : a / b); }
inline int32_t RemainderOrZero(int64_t a, int64_t b) { return b == 0 ? 0 : static_cast<int32_t>(a % b); }

// R = A calc B; calculation codes 7 to 15 give 0.
inline int32_t CalculateInteger(int32_t a, int32_t b, int code) {
  switch (code) {
    case 0: return ClampVariable(int64_t{a} + b);
    case 1: return ClampVariable(int64_t{a} - b);
    case 2: return ClampVariable(int64_t{a} * b);
    case 3: return DivideOrSame(a, b);
    case 4: return RemainderOrZero(a, b);
    case 5: return a & b;
    case 6: {
      const int64_t low = std::min(a, b), span = std::abs(int64_t{a} - b) + 1;
      const uint32_t draw = static_cast<uint32_t>(RandomNext(0, 0));
      return static_cast<int32_t>(low + static_cast<int64_t>(draw % static_cast<uint64_t>(span)));
    }
    default: return 0;
  }
}

inline int32_t AngleOf(int32_t x, int32_t y) {
  const double tenths = std::atan2(static_cast<double>(y), static_cast<double>(x)) * 1800.0 / M_PI;
  return (3600 + static_cast<int32_t>(std::trunc(tenths))) % 3600;
}

// The new value of V op R (x and y the operands, for the angle); false for
// assignment codes that store nothing.
inline bool AssignInteger(int32_t v, int32_t r, int32_t x, int32_t y, int code, int32_t& out) {
  switch (code) {
    case 0: out = r; return true;
    case 1: out = ClampVariable(int64_t{v} + r); return true;
    case 2: out = ClampVariable(int64_t{v} - r); return true;
    case 3: out = ClampVariable(int64_t{v} * r); return true;
    case 4: out = DivideOrSame(v, r); return true;
    case 5: out = RemainderOrZero(v, r); return true;
    case 6: out = std::max(v, r); return true;
    case 7: out = std::min(v, r); return true;
    case 8: out = ClampVariable(std::abs(int64_t{r})); return true;
    case 9: out = AngleOf(x, y); return true;
    case 10: out = static_cast<int32_t>(std::trunc(std::sin(r * M_PI / 1800.0) * 1000.0)); return true;
    case 11: out = static_cast<int32_t>(std::trunc(std::cos(r * M_PI / 1800.0) * 1000.0)); return true;
    default: return false;
  }
}
