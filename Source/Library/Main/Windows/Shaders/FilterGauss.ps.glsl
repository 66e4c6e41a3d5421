// Gaussian blur, one direction per pass: TAPS weights (c0-c3) in 16.16
// fixed point; after the first, each covers two neighbours on each side at
// half weight.  The direction comes from the offsets (c4-c11); neighbours
// beyond the source rectangle (c12) repeat its edge.  The four neighbours
// of a weight are summed as texels and rounded to their byte sum once.
// Direct3D 9 keeps the texture size in c0.xy, the source rectangle's span
// along the pass's direction in c0.zw, the weights in c1-c4 and one offset
// per register from c5; neighbours beyond the span repeat its edge.
#include "Filter.glsl"

#ifdef D3D9
int Weight(int j) { return int(c[1 + j / 4][j % 4] * 65536.0); }
bool Horizontal() { return c[6].x != 0.0; }
ivec4 Bounds() {
  ivec2 size = textureSize(Source, 0);
  ivec2 span = ivec2(c[0].zw);
  return Horizontal() ? ivec4(span.x, 0, span.y, size.y) : ivec4(0, span.x, size.x, span.y);
}
#else
int Weight(int j) { return int(c[j / 4][j % 4] * 65536.0); }
bool Horizontal() { return c[4].z != 0.0; }
ivec4 Bounds() { return ivec4(c[12]); }
#endif

void main() {
  ivec2 p = SourcePixel();
  ivec2 axis = Horizontal() ? ivec2(1, 0) : ivec2(0, 1);
  ivec4 bounds = Bounds();
  ivec2 low = bounds.xy, high = bounds.zw - 1;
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
