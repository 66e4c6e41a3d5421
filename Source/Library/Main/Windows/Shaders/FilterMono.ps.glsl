// Mono: the brightness tinted by the colour offsets of the chosen Cb and Cr
// (c1, in units of 1/255 of a channel); alpha kept.
#include "Filter.glsl"

void main() {
  ivec4 p = SourceBytes(SourcePixel());
  int y = Brightness(p.rgb);
  ivec3 offsets = ivec3(c[1].rgb * 255.0 * 4096.0);
  WriteBytes(ivec4(clamp((ivec3(y) + offsets) >> 12, 0, 255), p.a));
}
