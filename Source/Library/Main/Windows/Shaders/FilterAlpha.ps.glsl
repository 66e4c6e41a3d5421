// Alpha conversions: straight to premultiplied (INTERPOLATE 0: c x a / 256)
// and back (INTERPOLATE 1: c x 255 / a, black at alpha 0).
#include "Filter.glsl"

void main() {
  ivec4 p = SourceBytes(SourcePixel());
#if INTERPOLATE
  ivec3 v = p.a == 0 ? ivec3(0) : min(ivec3(255), (p.rgb * 255) / p.a);
#else
  ivec3 v = (p.rgb * p.a) >> 8;
#endif
  WriteBytes(ivec4(v, p.a));
}
