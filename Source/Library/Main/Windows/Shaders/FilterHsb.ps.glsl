// HSB: brightness c0.z, then the hue shifted by c0.x sixths (HLOCK 0) or
// set to it (HLOCK 1), saturation scaled by c0.y + 1.  SPLIT 1 is the
// first of two passes (the brightened colour's hue, saturation and
// lightness written as bytes, the hue scaled from 0..1535 to 0..255) and
// SPLIT 2 the second (the shifted colour from those bytes).
#include "Filter.glsl"
#include "Hsl.glsl"

#ifndef SPLIT
#define SPLIT 0
#endif

int HueShift() { return int(c[0].x * 256.0); }
int SaturationScale() { return int(c[0].y * 256.0) + 256; }

HslPixel Brightened(ivec4 p) {
  int l = int(c[0].z * 256.0);
  ivec3 x = l > 0 ? p.rgb + (((255 - p.rgb) * l) >> 8) : (p.rgb * (l + 256)) >> 8;
  return Analyse(x);
}

ivec4 Shifted(int modelHue, int s, int l, int alpha) {
  int h = HueShift();
#if HLOCK
  int hue = h >= 1536 ? h - 1536 : h;
#else
  int hue = modelHue + h;
  if (hue < 0) hue += 1536;
  if (hue >= 1536) hue -= 1536;
#endif
  return StoreColor(ivec4(Shade(PureOfHue(hue), min(256, (SaturationScale() * s) >> 8), l), alpha));
}

void main() {
#if SPLIT == 2
  ivec4 b = SourceBytes(SourcePixel());
  WriteBytes(Shifted((b.r * 1535 + 127) / 255, b.g == 255 ? 256 : b.g, b.b, b.a));
#else
  ivec4 p = ReadColor(SourceBytes(SourcePixel()));
  HslPixel model = Brightened(p);
#if SPLIT == 1
  WriteBytes(ivec4((model.hue * 255 + 767) / 1535, min(model.s, 255), model.l, p.a));
#else
  WriteBytes(Shifted(model.hue, model.s, model.l, p.a));
#endif
#endif
}
