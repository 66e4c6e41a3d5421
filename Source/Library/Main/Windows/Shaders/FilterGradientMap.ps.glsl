// Gradient map: the brightness picks one of 256 entries of the first row of
// the map at slot 1 (c1.x its width), in reverse with REVERSE.
#include "Filter.glsl"

void main() {
  ivec4 p = ReadColor(SourceBytes(SourcePixel()));
  int index = Brightness(p.rgb) >> 12;
#if REVERSE
  index = 255 - index;
#endif
  ivec4 entry = SecondBytes(ivec2((index * int(c[1].x)) >> 8, 0));
  WriteBytes(StoreColor(entry));
}
