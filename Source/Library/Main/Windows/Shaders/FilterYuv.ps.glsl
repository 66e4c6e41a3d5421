// YUV to RGB: luma in the source's blue channel, U and V in the blue and
// green of the UV graph at slot 1 (sizes: c1 = source width, height, UV
// width, height; c2.xy the rectangle's corner).  PACKED takes the alpha
// from the red of the right half.
#include "Filter.glsl"

int Fixed15(int t) { return t < 0 ? 0 : t > (255 << 15) ? 255 : t >> 15; }

void main() {
  ivec2 p = SourcePixel();
  ivec4 size = ivec4(c[1]);
  ivec2 corner = ivec2(c[2].xy);
  ivec2 step = ivec2(size.z == size.x ? 1 : size.z == size.x / 2 ? 2 : 4,
                     size.w == size.y ? 1 : size.w == size.y / 2 ? 2 : 4);
  ivec2 uvAt = (p - corner) / step;
  ivec2 uvLast = size.zw - 1;
  ivec4 uv = SecondBytes(min(uvAt, uvLast));
  int y = SourceBytes(p).b << 15, u = uv.b - 128, v = uv.g - 128;
  int alpha = 255;
#if PACKED
  int y2 = SourceBytes(p + ivec2(size.x / 2, 0)).b << 15;
  int v2 = SecondBytes(min(uvAt + ivec2(size.z / 2, 0), uvLast)).g - 128;
  alpha = Fixed15(y2 + 45940 * v2);
#endif
  WriteBytes(ivec4(Fixed15(y + 45940 * v), Fixed15(y - 11272 * u - 23396 * v), Fixed15(y + 58064 * u), alpha));
}
