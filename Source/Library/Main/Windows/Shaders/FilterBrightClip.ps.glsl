// Bright clip: pixels darker (GREATER 0) or brighter (GREATER 1) than the
// clip value c0 are clipped: filled with c2 (FILL 1) or not written.
#include "Filter.glsl"

void main() {
  ivec4 p = SourceBytes(SourcePixel());
  ivec4 colour = ReadColor(p);
  int y = Brightness(colour.rgb);
  int limit = int(c[0].x * 255.0 * 4096.0);
  bool clipped = GREATER != 0 ? y > limit : y < limit;
  if (!clipped) {
    WriteBytes(p);
    return;
  }
#if FILL
  ivec4 fill = ColorBytes(c[2]);
  WriteBytes(PREMULTIPLIED != 0 ? ivec4(Pm(fill.r, fill.a), Pm(fill.g, fill.a), Pm(fill.b, fill.a), fill.a) : fill);
#else
  discard;
#endif
}
