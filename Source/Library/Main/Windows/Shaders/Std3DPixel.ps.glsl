// The pixel shaders of the standard 3D draw.
// LIGHTING 0: no lighting, VARIANT = alpha test + 2 x shader kind.
// LIGHTING 1: per-vertex lighting, VARIANT = alpha test + 2 x shader kind
//             + 14 x three-light class combination + 140 x shadow maps in use.
// LIGHTING 2: per-pixel lighting, VARIANT = alpha test + 2 x shader kind
//             + 14 x six-light combination + 1176 x shadow maps in use.
// LIGHTING 3: drawing into a shadow map, VARIANT = alpha test.
#define PIXEL_STAGE 1
#include "PixelCommon.glsl"
#include "Lighting.glsl"
#include "Std3DVaryings.glsl"

layout(binding = 0) uniform sampler2D ImageTexture;
layout(location = 0) out vec4 outColor;

const int ALPHA_TEST = VARIANT % 2;
const int KIND = (VARIANT / 2) % 7;
#if LIGHTING == 1
const int COMBINATION = (VARIANT / 14) % 10;
const int SHADOW = VARIANT / 140;
#elif LIGHTING == 2
const int COMBINATION = (VARIANT / 14) % 84;
const int SHADOW = VARIANT / 1176;
#else
const int COMBINATION = 0;
const int SHADOW = 0;
#endif

#include "ShadowReach.glsl"

void main() {
#if LIGHTING == 3
  float alpha = texture(ImageTexture, vTexCoord0).a * vColor0.a;
  if (ALPHA_TEST != 0 && !AlphaTestPasses(alpha)) discard;
  outColor = vec4(vec3(vViewNormal.w), 1.0);
#else
  vec4 color = vColor0;
  vec3 specular = vec3(0.0);
#if LIGHTING == 1
  int classes[6];
  CombinationTypes(COMBINATION, 3, 3, classes);
  for (int j = 0; j < 3; ++j) {
    if (classes[j] == 0) continue;
    float reach = LightReach(j);
    color.rgb += vLightDiffuse[j] * reach;
    specular += vLightSpecular[j] * reach;
  }
#elif LIGHTING == 2
  int types[6];
  CombinationTypes(COMBINATION, 6, 4, types);
  vec3 normal = normalize(vViewNormal.xyz);
  color.rgb = Common.AmbientEmissive.rgb;
  for (int i = 0; i < 6; ++i) {
    vec3 d, s, a;
    LightAt(i, types[i], vViewPosition.xyz, normal, d, s, a);
    float reach = LightReach(i);
    color.rgb += a + d * vColor0.rgb * reach;
    specular += s * vColor1.rgb * reach;
  }
#endif
  vec4 texel = texture(ImageTexture, vTexCoord0);
  if (IgnoreTextureAlpha != 0.0) texel.a = 1.0;
  color = clamp(color, 0.0, 1.0) * texel;
  color.rgb = mix(Common.FogColor.rgb, clamp(color.rgb + specular, 0.0, 1.0), vViewPosition.w);
  outColor = FinishColor(color, KIND, ALPHA_TEST);
#endif
}
