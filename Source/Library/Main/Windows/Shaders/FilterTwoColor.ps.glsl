// Two colour: below the threshold (c0.w x 255) the dark colour c1, else the
// bright colour c2, alpha included.
#include "Filter.glsl"

void main() {
  ivec4 p = ReadColor(SourceBytes(SourcePixel()));
  int limit = int(round(c[0].w * 255.0)) * 4096;
  ivec4 colour = ColorBytes(Brightness(p.rgb) < limit ? c[1] : c[2]);
  WriteBytes(StoreColor(colour));
}
