// The product of two affine transforms held as 3x4 doubles.
#include "Source/Library/Main/Windows/VrModelD3D9.h"

namespace ViRer {

double* MultiplyMatrix3x4D(double out[12], const double first[12], const double second[12]) {
  for (int r = 0; r < 3; ++r) {
    const double* s = second + 4 * r;
    for (int c = 0; c < 4; ++c) {
      out[4 * r + c] = s[0] * first[c] + s[1] * first[4 + c] + s[2] * first[8 + c];
      if (c == 3) out[4 * r + c] += s[3];
    }
  }
  return out;
}

}  // namespace ViRer
