// HSB: brightness c0.z, then the hue shifted by c0.x sixths (HLOCK 0) or
// set to it (HLOCK 1), saturation scaled by c0.y + 1.
#include "Filter.glsl"
#include "Hsl.glsl"

void main() {
  ivec4 p = ReadColor(SourceBytes(SourcePixel()));
  int h = int(c[0].x * 256.0), l = int(c[0].z * 256.0), m = int(c[0].y * 256.0) + 256;
  ivec3 x = l > 0 ? p.rgb + (((255 - p.rgb) * l) >> 8) : (p.rgb * (l + 256)) >> 8;
  HslPixel model = Analyse(x);
#if HLOCK
  int hue = h >= 1536 ? h - 1536 : h;
#else
  int hue = model.hue + h;
  if (hue < 0) hue += 1536;
  if (hue >= 1536) hue -= 1536;
#endif
  WriteBytes(StoreColor(ivec4(Shade(PureOfHue(hue), min(256, (m * model.s) >> 8), model.l), p.a)));
}
