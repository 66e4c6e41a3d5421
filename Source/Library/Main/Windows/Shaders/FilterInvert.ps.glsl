// Invert: each colour channel becomes 1 - c, alpha kept; with PREMULTIPLIED
// the channels are inverted unpremultiplied and premultiplied again.
#include "Filter.glsl"

void main() {
  vec4 texel = texture(Source, vTexCoord0);
#if PREMULTIPLIED
  outColor = vec4((1.0 - Unpremultiplied(texel)) * texel.a, texel.a);
#else
  outColor = vec4(1.0 - texel.rgb, texel.a);
#endif
}
