// The sine table of the fast rotations: 65536 steps per turn.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Source/Library/Main/VrMath.h"

namespace ViRer {

float SinTable[SIN_TABLE_SIZE];

void BuildSinTable() {
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < SIN_TABLE_SIZE; ++i) SinTable[i] = static_cast<float>(std::sin(i * 2.0 * kPi / SIN_TABLE_SIZE));
}

void LookupSinCos(float angle, float* sine, float* cosine) {
  if (!(angle >= -10.0f && angle <= 10.0f)) {
    SinCosF(angle, sine, cosine);
    return;
  }
  // Adding 1.5 x 2^23 rounds to the nearest whole number, which then sits in
  // the low bits of the float's pattern (two's complement for negatives).
  const float shifted = angle * 10430.378f + 12582912.0f;
  std::uint32_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  const unsigned index = bits & 0xFFFFu;
  *sine = SinTable[index];
  *cosine = SinTable[(index + 16384u) & 0xFFFFu];
}

}  // namespace ViRer
