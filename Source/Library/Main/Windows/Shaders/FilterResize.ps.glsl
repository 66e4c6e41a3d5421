// Resizes over the whole source texture, from the caller's coordinate
// pairs: bicubic (Catmull-Rom over 4 x 4 texels) or, with LANCZOS, a
// Lanczos-3 window over 6 x 6 texels.  c0 = texture width, height.
#define CALLER_VERTICES 1
#include "Filter.glsl"
#ifdef D3D9
// Direct3D 9's vertex stage hands the eight pairs on one by one.
layout(location = 2) in vec2 vTexCoord0;
layout(location = 3) in vec2 vTexCoord1;
layout(location = 4) in vec2 vTexCoord2;
layout(location = 5) in vec2 vTexCoord3;
layout(location = 6) in vec2 vTexCoord4;
layout(location = 7) in vec2 vTexCoord5;
#define vTexCoord PassPairs()
vec2[6] PassPairs() { return vec2[6](vTexCoord0, vTexCoord1, vTexCoord2, vTexCoord3, vTexCoord4, vTexCoord5); }
#else
layout(location = FILTER_TEXCOORD_LOCATION) in vec2 vTexCoord[8];
#endif

float Cubic(float x) {
  x = abs(x);
  return x < 1.0 ? 1.5 * x * x * x - 2.5 * x * x + 1.0 : x < 2.0 ? -0.5 * x * x * x + 2.5 * x * x - 4.0 * x + 2.0 : 0.0;
}

float Lanczos3(float x) {
  if (abs(x) < 1e-5) return 1.0;
  if (abs(x) >= 3.0) return 0.0;
  float px = 3.14159265 * x;
  return 3.0 * sin(px) * sin(px / 3.0) / (px * px);
}

void main() {
  vec2 size = c[0].xy;
#if LANCZOS
  const int reach = 3;
  vec2 centre = (vTexCoord[2] + vec2(0.5, 0.5) / size) * size - 0.5;
#else
  const int reach = 2;
  vec2 centre = (vTexCoord[5] + vec2(0.5, 0.5) / size) * size - 0.5;
#endif
  ivec2 base = ivec2(floor(centre));
  vec2 f = centre - vec2(base);
  vec4 sum = vec4(0.0);
  float total = 0.0;
  for (int j = 1 - reach; j <= reach; ++j)
    for (int i = 1 - reach; i <= reach; ++i) {
#if LANCZOS
      float w = Lanczos3(float(i) - f.x) * Lanczos3(float(j) - f.y);
#else
      float w = Cubic(float(i) - f.x) * Cubic(float(j) - f.y);
#endif
      sum += w * texelFetch(Source, clamp(base + ivec2(i, j), ivec2(0), ivec2(size) - 1), 0);
      total += w;
    }
  outColor = clamp(sum / total, 0.0, 1.0);
}
