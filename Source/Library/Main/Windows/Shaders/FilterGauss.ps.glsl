// Gaussian blur, one direction per pass: TAPS weights (c0-c3) in 16.16
// fixed point; after the first, each covers two neighbours on each side at
// half weight.  The direction comes from the offsets (c4-c11); neighbours
// beyond the source rectangle (c12) repeat its edge.
#include "Filter.glsl"

int Weight(int j) { return int(c[j / 4][j % 4] * 65536.0); }

void main() {
  ivec2 p = SourcePixel();
  ivec2 axis = c[4].z != 0.0 ? ivec2(1, 0) : ivec2(0, 1);
  ivec2 low = ivec2(c[12].xy), high = ivec2(c[12].zw) - 1;
  ivec4 acc = ivec4(0);
  for (int k = 1; k < TAPS; ++k) {
    ivec4 sum = ivec4(0);
    for (int side = -1; side <= 1; side += 2)
      for (int d = 2 * k - 1; d <= 2 * k; ++d) sum += SourceBytes(clamp(p + axis * (side * d), low, high));
    acc += Weight(k) * sum;
  }
  WriteBytes(((acc >> 1) + Weight(0) * SourceBytes(p)) >> 16);
}
