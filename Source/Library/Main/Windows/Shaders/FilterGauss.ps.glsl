// Gaussian blur, one direction per pass: TAPS weights (c0-c3) in 16.16
// fixed point; after the first, each covers two neighbours on each side at
// half weight.  The direction comes from the offsets (c4-c11); neighbours
// beyond the source rectangle (c12) repeat its edge.  The four neighbours
// of a weight are summed as texels and rounded to their byte sum once.
#include "Filter.glsl"

int Weight(int j) { return int(c[j / 4][j % 4] * 65536.0); }

void main() {
  ivec2 p = SourcePixel();
  ivec2 axis = c[4].z != 0.0 ? ivec2(1, 0) : ivec2(0, 1);
  ivec2 low = ivec2(c[12].xy), high = ivec2(c[12].zw) - 1;
  ivec4 acc = ivec4(0);
  for (int k = 1; k < TAPS; ++k) {
    vec4 sum = texelFetch(Source, clamp(p - axis * (2 * k - 1), low, high), 0) +
               texelFetch(Source, clamp(p - axis * (2 * k), low, high), 0) +
               texelFetch(Source, clamp(p + axis * (2 * k - 1), low, high), 0) +
               texelFetch(Source, clamp(p + axis * (2 * k), low, high), 0);
    acc += Weight(k) * ivec4(round(sum * 255.0));
  }
  WriteBytes(((acc >> 1) + Weight(0) * SourceBytes(p)) >> 16);
}
