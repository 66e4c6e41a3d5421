// Invert: each colour channel becomes 255 - c, alpha kept; with
// PREMULTIPLIED on the unpremultiplied colour.
#include "Filter.glsl"

void main() {
  ivec4 p = ReadColor(SourceBytes(SourcePixel()));
  WriteBytes(StoreColor(ivec4(255 - p.rgb, p.a)));
}
