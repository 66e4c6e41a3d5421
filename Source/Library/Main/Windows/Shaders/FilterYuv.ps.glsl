// YUV to RGB: luma in the source's blue channel, U and V in the blue and
// green of the UV graph at slot 1 (sizes: c1 = source width, height, UV
// width, height; c2.xy the rectangle's corner).  PACKED takes the alpha
// from the red of the right half.  Direct3D 9 has c0 only: the UV texture
// coordinate is the source's scaled by c0.xy, and the right halves start
// c0.z (source) and c0.w (UV) further on.  VIDEO_RANGE (movie frames)
// expands limited-range levels as the library's own conversion does:
// (Y - 16) x 19070, (U - 128) x 33062 and so on, in units of 1/16384, the
// sum shifted down 14 bits and clamped; the packed alpha stays the right
// half's red at full range.
//
// UV=0, the luma-only forms (no UV graph): no chroma plane is bound, and
// the shader's rule is neutral chroma, u = v = 0, so red, green and blue
// are the luma; PACKED takes the alpha from the luma of the right half,
// which starts c0.z (half the source's used texture width) further on, on
// both back ends.
#include "Filter.glsl"

int Fixed15(int t) { return t < 0 ? 0 : t > (255 << 15) ? 255 : t >> 15; }
int Fixed14(int t) { return clamp(t >> 14, 0, 255); }

#if !UV || defined(D3D9)
ivec2 SourceHalf() { return ivec2(round(c[0].z * float(textureSize(Source, 0).x)), 0); }
#endif
#if !UV
#elif defined(D3D9)
ivec2 UvPixel(ivec2 p) { return ivec2(floor(vTexCoord0 * c[0].xy * vec2(textureSize(Second, 0)))); }
ivec2 UvLast() { return textureSize(Second, 0) - 1; }
ivec2 UvHalf() { return ivec2(round(c[0].w * float(textureSize(Second, 0).x)), 0); }
#else
ivec2 UvPixel(ivec2 p) {
  ivec4 size = ivec4(c[1]);
  ivec2 step = ivec2(size.z == size.x ? 1 : size.z == size.x / 2 ? 2 : 4,
                     size.w == size.y ? 1 : size.w == size.y / 2 ? 2 : 4);
  return (p - ivec2(c[2].xy)) / step;
}
ivec2 UvLast() { return ivec2(c[1].zw) - 1; }
ivec2 SourceHalf() { return ivec2(int(c[1].x) / 2, 0); }
ivec2 UvHalf() { return ivec2(int(c[1].z) / 2, 0); }
#endif

void main() {
  ivec2 p = SourcePixel();
#if !UV
  int y = SourceBytes(p).b << 15;
  int alpha = 255;
#if PACKED
  alpha = Fixed15(SourceBytes(p + SourceHalf()).b << 15);
#endif
  WriteBytes(ivec4(Fixed15(y), Fixed15(y), Fixed15(y), alpha));
#else
  ivec2 uvAt = UvPixel(p);
  ivec2 uvLast = UvLast();
  ivec4 uv = SecondBytes(min(uvAt, uvLast));
  int y = SourceBytes(p).b << 15, u = uv.b - 128, v = uv.g - 128;
  int alpha = 255;
#if PACKED
  int y2 = SourceBytes(p + SourceHalf()).b << 15;
  int v2 = SecondBytes(min(uvAt + UvHalf(), uvLast)).g - 128;
  alpha = Fixed15(y2 + 45940 * v2);
#endif
#ifdef VIDEO_RANGE
  int l = ((y >> 15) - 16) * 19070;
  WriteBytes(ivec4(Fixed14(l + 26148 * v), Fixed14(l - 6406 * u - 13320 * v), Fixed14(l + 33062 * u), alpha));
#else
  WriteBytes(ivec4(Fixed15(y + 45940 * v), Fixed15(y - 11272 * u - 23396 * v), Fixed15(y + 58064 * u), alpha));
#endif
#endif
}
