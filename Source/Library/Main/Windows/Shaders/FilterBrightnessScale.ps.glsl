// Brightness scale: the lightness range from c0.x x 255 over 255 / c0.y
// steps stretched to 0..255.
#include "Filter.glsl"
#include "Hsl.glsl"

void main() {
  ivec4 p = ReadColor(SourceBytes(SourcePixel()));
  int lower = int(round(c[0].x * 255.0));
  int range = int(round(255.0 / c[0].y));
  int scale = 1044480 / range;
  HslPixel h = Analyse(p.rgb);
  int l = clamp(((h.l - lower) * scale) >> 12, 0, 255);
  WriteBytes(StoreColor(ivec4(Shade(h.pure, h.s, l), p.a)));
}
