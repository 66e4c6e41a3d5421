// Replacement: a pixel of exactly the colour c0 becomes c1 (both R, G, B, A
// over 255); with PREMULTIPLIED compared and written unpremultiplied.
#include "Filter.glsl"

void main() {
  ivec4 raw = SourceBytes(SourcePixel());
  ivec4 wanted = Bytes(c[0]);
  bool match = PREMULTIPLIED != 0 ? ReadColor(raw) == wanted : raw == wanted;
  WriteBytes(match ? StoreColor(Bytes(c[1])) : raw);
}
