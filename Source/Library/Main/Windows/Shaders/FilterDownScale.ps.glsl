// Down-scale by DIVISOR: the box average of the DIVISOR x DIVISOR source
// texels of this output pixel (the rectangle in c8).
#include "Filter.glsl"

void main() {
  ivec4 rect = ivec4(c[8]);
  ivec2 size = rect.zw - rect.xy, outSize = size / DIVISOR;
  vec2 at = vTexCoord0 * vec2(textureSize(Source, 0)) - vec2(rect.xy);
  ivec2 outPixel = min(ivec2(floor(at * vec2(outSize) / vec2(size))), outSize - 1);
  ivec2 base = rect.xy + outPixel * DIVISOR;
  ivec4 sum = ivec4(0);
  for (int j = 0; j < DIVISOR; ++j)
    for (int i = 0; i < DIVISOR; ++i) sum += SourceBytes(base + ivec2(i, j));
  WriteBytes(sum / (DIVISOR * DIVISOR));
}
