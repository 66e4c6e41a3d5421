// Down-scale by DIVISOR: the box average of the DIVISOR x DIVISOR source
// texels of this output pixel (the rectangle in c8).  Direct3D 9 holds
// only the tap offsets in its registers: the block is the one centred on
// the pixel's texture coordinate.
#include "Filter.glsl"

#ifdef D3D9
ivec2 BlockCorner() {
  vec2 centre = vTexCoord0 * vec2(textureSize(Source, 0));
  return ivec2(floor(centre - 0.5 * float(DIVISOR) + 0.5));
}
#else
ivec2 BlockCorner() {
  ivec4 rect = ivec4(c[8]);
  ivec2 size = rect.zw - rect.xy, outSize = size / DIVISOR;
  vec2 at = vTexCoord0 * vec2(textureSize(Source, 0)) - vec2(rect.xy);
  ivec2 outPixel = min(ivec2(floor(at * vec2(outSize) / vec2(size))), outSize - 1);
  return rect.xy + outPixel * DIVISOR;
}
#endif

void main() {
  ivec2 base = BlockCorner();
  ivec4 sum = ivec4(0);
  for (int j = 0; j < DIVISOR; ++j)
    for (int i = 0; i < DIVISOR; ++i) sum += SourceBytes(base + ivec2(i, j));
  WriteBytes(sum / (DIVISOR * DIVISOR));
}
