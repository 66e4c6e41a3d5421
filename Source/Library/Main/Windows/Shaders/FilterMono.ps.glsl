// Mono: the luminance (weights in c0) tinted by the colour offsets of the
// chosen Cb and Cr (c1); alpha kept.
#include "Filter.glsl"

void main() {
  vec4 texel = texture(Source, vTexCoord0);
  float luminance = dot(texel.rgb, c[0].rgb);
  outColor = vec4(clamp(vec3(luminance) + c[1].rgb, 0.0, 1.0), texel.a);
}
